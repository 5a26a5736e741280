#include "station/VerificacaoEstacao.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "data/Sessao.h"
#include "devices/ConfiguracaoSerial.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "host/Library.h"
#include "system/Connection.h"
#include "system/DateTime.h"
#include "system/Diagnostico.h"
#include "system/InstallationSettings.h"
#include "system/PrinterPort.h"
#include "system/Query.h"
#include "system/SerialPort.h"
#include "system/ServerName.h"
#include "system/Text.h"
#include "traceability/AcessoBanco.h"
#include "traceability/TFMXTransporte.h"

namespace zanto {

namespace {

constexpr const char* kSemSessao = "not checked: there is no database session";
constexpr const char* kSemEmpresa = "not checked: the company could not be looked up";
// A platform's error reply (an HTML page, say) is cut to this many bytes in the output.
constexpr std::size_t kLimiteRespostaPlataforma = 300;

// Collects the items in order and passes each one on as soon as it is known.
class Relatorio {
  public:
    explicit Relatorio(const std::function<void(const ItemVerificacao&)>& aoVerificar)
        : aoVerificar_(aoVerificar) {}
    void ok(std::string nome, std::string detalhe) {
        adicionar({std::move(nome), true, std::move(detalhe), {}});
    }
    void falha(std::string nome, std::string detalhe, std::string acao) {
        adicionar({std::move(nome), false, std::move(detalhe), std::move(acao)});
    }
    std::vector<ItemVerificacao> itens;

  private:
    void adicionar(ItemVerificacao item) {
        itens.push_back(std::move(item));
        if (aoVerificar_) aoVerificar_(itens.back());
    }
    const std::function<void(const ItemVerificacao&)>& aoVerificar_;
};

// The data context of the library, set up for the check and torn down after it.
class ContextoDados {
  public:
    ContextoDados() {
        if (!Global_Library) {
            Global_Library = new TGlobal_Library();
            proprio_ = true;
        }
    }
    ~ContextoDados() {
        if (!proprio_) return;
        TGlobal_Library* contexto = Global_Library;
        Global_Library = nullptr;
        delete contexto;
    }
    ContextoDados(const ContextoDados&) = delete;
    ContextoDados& operator=(const ContextoDados&) = delete;

  private:
    bool proprio_ = false;
};

std::string textoDoErro(const std::exception& e) {
    std::string texto = aparar(e.what());
    return texto.empty() ? "unknown error" : texto;
}

std::string destinoLegivel(const ConnectionParams& p, const ServidorConectado& s) {
    std::string host = s.host.empty() ? p.host : s.host;
    std::string texto = host + ":" + (s.porta.empty() ? p.port : s.porta) + "/" + p.database;
    // A host list: say which node answered.
    if (p.host.find(',') != std::string::npos) {
        std::vector<std::string> nos;
        std::stringstream lista(p.host);
        for (std::string no; std::getline(lista, no, ',');) nos.push_back(aparar(no));
        for (std::size_t i = 0; i < nos.size(); ++i)
            if (nos[i] == host)
                texto +=
                    " (node " + std::to_string(i + 1) + " of " + std::to_string(nos.size()) + ")";
    }
    return texto;
}

// The action of an item whose check stopped on an error (the error is the item's detail).
std::string acaoErroInesperado(const std::string& nome) {
    if (nome == "reader 1" || nome == "reader 2")
        return "check the reader's device and the station's peripheral settings";
    if (nome.find("label port") != std::string::npos)
        return "check the label port's settings ([printers]) and the print spooler";
    if (nome == "platform")
        return "check the platform's row in zanto_mat.integracao_api and this station's network";
    return "check that the host database is complete (db/install.sql) and reachable, then check "
           "again";
}

// Who may read a settings file that this account cannot: the group of the file, or of the first
// folder on its way that cannot be entered.
std::string acaoArquivoIlegivel(const std::string& arquivo) {
    std::string grupo;
    for (std::filesystem::path p = arquivo; !p.empty(); p = p.parent_path()) {
        struct stat info {};
        if (::stat(p.c_str(), &info) == 0 && info.st_gid != 0) {
            if (const group* g = ::getgrgid(info.st_gid)) grupo = g->gr_name;
            if (!grupo.empty()) break;
        }
        if (p == p.parent_path()) break;
    }
    std::string conta = "this account";
    if (const passwd* u = ::getpwuid(::geteuid())) conta = u->pw_name;
    if (grupo.empty())
        return "let " + conta + " read " + arquivo +
               " (or point ZANTO_SETTINGS at a readable file)";
    return "add " + conta + " to the group " + grupo + " that may read it (adduser " + conta + " " +
           grupo + "), then log in again";
}

// A text cut to a few hundred bytes, on a UTF-8 character boundary, saying how long it was.
std::string cortado(const std::string& texto, std::size_t limite) {
    if (texto.size() <= limite) return texto;
    std::size_t fim = limite;
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
    return texto.substr(0, fim) + "... (" + std::to_string(texto.size()) + " bytes)";
}

// The display: the host program, started again as a probe, loads the Qt platform plugin and
// creates a window (a failed plugin ends a Qt program, so it runs in a process of its own).
void verificarTela(Relatorio& r, const std::string& programa) {
    QProcess sonda;
    sonda.start(QString::fromStdString(programa), {QStringLiteral("--probe-display")});
    const bool terminou = sonda.waitForStarted(5000) && sonda.waitForFinished(15000);
    if (!terminou) sonda.kill(), sonda.waitForFinished(2000);
    const std::string saida = aparar(sonda.readAllStandardOutput().toStdString());
    const std::string erros = aparar(sonda.readAllStandardError().toStdString());
    const std::string plataforma = saida.rfind("platform ", 0) == 0 ? saida.substr(9) : saida;
    if (terminou && sonda.exitStatus() == QProcess::NormalExit && sonda.exitCode() == 0) {
        if (plataforma.rfind("offscreen", 0) == 0 || plataforma.rfind("minimal", 0) == 0)
            r.ok("display", "Qt platform " + plataforma +
                                ": a window can be created, but it is not shown on any screen "
                                "(QT_QPA_PLATFORM)");
        else
            r.ok("display", "Qt platform " + plataforma + ": a window can be created");
        return;
    }
    const std::string porque = !terminou ? "the display probe did not finish within 15 s"
                               : erros.empty()
                                   ? "the Qt platform plugin did not load"
                                   : "the Qt platform plugin did not load: " + cortado(erros, 400);
    r.falha("display", porque,
            "run on the station's desktop session (DISPLAY), check QT_QPA_PLATFORM, and install "
            "the platform plugins (qt6-qpa-plugins)");
}

void verificarBanco(Relatorio& r, const AcessoVerificacao& acesso, const ConnectionParams& params) {
    Connection conexao;
    try {
        conexao.open(params);
    } catch (const std::exception& e) {
        r.falha("database", "cannot connect to " + acesso.servidor + ": " + textoDoErro(e),
                "check the server address (--server [HOST[:PORT]/]DATABASE), that the server runs "
                "and accepts this station, and the login name and password");
        throw;
    }
    const ServidorConectado s = servidorConectado(conexao);
    r.ok("database", "connected to " + destinoLegivel(params, s) + " as " + params.user +
                         ", PostgreSQL " + s.versao);
}

void verificarRelogio(Relatorio& r) {
    const DateTime servidor = DataHoraServidor();
    const DateTime local = agoraLocal();
    const auto diferenca = std::chrono::duration_cast<std::chrono::seconds>(local - servidor);
    const std::string texto =
        "server " + formatarIso(std::chrono::floor<std::chrono::seconds>(servidor)) + ", station " +
        formatarIso(std::chrono::floor<std::chrono::seconds>(local)) + " (" +
        std::to_string(diferenca.count()) + " s apart)";
    if (relogiosDivergentes(servidor, local))
        r.falha("clock", texto + ": more than three hours apart, the screen will not open",
                "set this station's date, time and time zone (or the server's) right, e.g. with "
                "NTP");
    else
        r.ok("clock", texto);
}

struct ParametrosEmpresa {
    std::string metodo;
    std::optional<double> layoutIdentificacao;
    std::optional<double> layoutCouro;
    std::string portaCouro = "TSPRN";
    bool imprimeCouro = false;
};

std::optional<ParametrosEmpresa> verificarParametros(Relatorio& r, int empresa) {
    Query q(conexaoPrincipal(),
            "SELECT METODO_IDENTIFICA_ANIMAL_ABATE, ID_LAYOUT_ETQ_IDENTIFICA_ABATE, "
            "PORTA_IMPRESSAO_PONTO1_COURO, ID_LAYOUT_ETIQUETA_COURO, IMPRIMIR_ETIQUETA_COURO_P1 "
            "FROM zanto_pec.parametros WHERE CODIGO_EMPRESA = :EMPRESA");
    q.bind("EMPRESA", Value(double(empresa)));
    ResultSet p = q.abrir();
    if (p.vazio()) {
        r.falha("company parameters",
                "company " + std::to_string(empresa) + " has no row in zanto_pec.parametros",
                "check the company (--company) or add the company's parameters in the enterprise "
                "system");
        return std::nullopt;
    }
    ParametrosEmpresa e;
    e.metodo = p.campo("METODO_IDENTIFICA_ANIMAL_ABATE").toString();
    if (!p.campo("ID_LAYOUT_ETQ_IDENTIFICA_ABATE").isNull())
        e.layoutIdentificacao = p.campo("ID_LAYOUT_ETQ_IDENTIFICA_ABATE").toDouble();
    if (!p.campo("ID_LAYOUT_ETIQUETA_COURO").isNull())
        e.layoutCouro = p.campo("ID_LAYOUT_ETIQUETA_COURO").toDouble();
    if (!p.campo("PORTA_IMPRESSAO_PONTO1_COURO").isNull())
        e.portaCouro = p.campo("PORTA_IMPRESSAO_PONTO1_COURO").toString();
    const Value& couro = p.campo("IMPRIMIR_ETIQUETA_COURO_P1");
    e.imprimeCouro = !couro.isNull() && couro.toDouble() != 0;
    r.ok("company parameters",
         "company " + std::to_string(empresa) + ": identification method " +
             (e.metodo.empty() ? std::string("(none)") : e.metodo) +
             (e.metodo == "E" ? ", identification labels" : ", no identification labels") +
             (e.imprimeCouro ? ", hide labels on " + e.portaCouro : ", no hide labels"));
    return e;
}

std::optional<TParametrizacaoPeriferico> verificarEstacaoPeriferico(Relatorio& r, int empresa,
                                                                    const std::string& estacao) {
    TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(empresa, estacao);
    if (!p.Parametrizado) {
        r.falha("station",
                estacao + " has no row in zanto_pcp.parametro_balanca for company " +
                    std::to_string(empresa),
                "set the station name (ClientName, at least 4 characters) to the name its "
                "peripheral settings are stored under, or add the station's row");
        return std::nullopt;
    }
    r.ok("station",
         estacao + ", peripheral settings of company " + std::to_string(empresa) + " found");
    return p;
}

void verificarEscala(Relatorio& r, int empresa) {
    Query q(conexaoPrincipal(),
            "SELECT COUNT(*) AS LOTES, COALESCE(SUM((SELECT SUM(LC.QUANTIDADE) "
            "FROM zanto_pec.lote_abate_curral LC WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)), 0) "
            "AS CABECAS FROM zanto_pec.lote_abate L JOIN zanto_pec.ordem_compra_gado OC "
            "ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
            "WHERE OC.CODIGO_EMPRESA = :EMPRESA AND L.DATA = CAST(localtimestamp(0) AS date)");
    q.bind("EMPRESA", Value(double(empresa)));
    ResultSet s = q.abrir();
    const long long lotes = s.campo("LOTES").toInt64();
    if (lotes == 0) {
        r.falha("slaughter schedule",
                "company " + std::to_string(empresa) + " has no slaughter lot for today",
                "schedule today's lots in the enterprise system before the line starts");
        return;
    }
    r.ok("slaughter schedule", std::to_string(lotes) + " lot(s) today, " +
                                   std::to_string(s.campo("CABECAS").toInt64()) + " head");
}

struct Leitor {
    const char* nome;
    bool usado;
    std::string porta;
    std::string tipo;
    int bitsSegundos, bitsDados;
    double bitsParada;
    TParidadePeriferico paridade;
    TControleFluxo fluxo;
};

void verificarLeitor(Relatorio& r, const Leitor& l, bool semPortaSerial) {
    if (semPortaSerial) {
        r.ok(l.nome, "not used: the station has no serial ports");
        return;
    }
    if (!l.usado) {
        r.ok(l.nome,
             "not used (reader type " + (l.tipo.empty() ? std::string("none") : l.tipo) + ")");
        return;
    }
    const std::string nome = l.porta;
    if (nome.empty()) {
        r.falha(l.nome, "no port is stored for it",
                "store the reader's port in the station's peripheral settings");
        return;
    }
    const std::string dispositivo = configuracaoInstalacao().dispositivoSerial(nome);
    if (dispositivo.empty() || dispositivo[0] != '/') {
        r.falha(l.nome, "port " + nome + " is not mapped to a device",
                "map it in the settings: [serial] " + nome + " = /dev/... (or ZANTO_SERIAL_PORTS)");
        return;
    }
    const std::string onde = nome == dispositivo ? dispositivo : nome + " = " + dispositivo;
    std::error_code erro;
    if (!std::filesystem::exists(dispositivo, erro)) {
        r.falha(l.nome, onde + ": the device does not exist",
                "plug the reader in, or map " + nome + " to the reader's device in [serial]");
        return;
    }
    ParametrosSerial parametros;
    aplicarConfiguracaoLeitor(parametros, l.bitsSegundos, l.bitsDados, l.bitsParada, l.paridade,
                              l.fluxo);
    SerialPort porta;
    if (!porta.abrir(dispositivo, parametros)) {
        r.falha(l.nome, onde + ": cannot be opened: " + porta.erro(),
                "close the program holding the port (another screen?) and check the device's "
                "permissions and the stored line settings");
        return;
    }
    porta.fechar();
    r.ok(l.nome, onde + " opens exclusively at " + std::to_string(parametros.taxa) + " baud");
}

void verificarPortaEtiqueta(Relatorio& r, const std::string& nomeItem, const std::string& porta) {
    DestinoImpressora destino;
    try {
        destino = selecionarDestinoImpressora(porta);
    } catch (const std::exception& e) {
        const bool padrao = maiusculas(aparar(porta)) == "TSPRN";
        r.falha(nomeItem, porta + ": " + textoDoErro(e),
                padrao ? "set up a default printer in the print spooler (CUPS_SERVER for another "
                         "spooler)"
                       : "map it in the settings: [printers] " + maiusculas(aparar(porta)) +
                             " = /dev/... (or ZANTO_PRINTER_PORTS), or name a queue of the "
                             "print spooler");
        return;
    }
    if (destino.spooler) {
        std::string descricao;
        const std::string erro = verificarFilaImpressao(destino.nome, descricao);
        if (!erro.empty())
            r.falha(nomeItem, porta + ": " + erro,
                    "enable the printer and let it accept jobs (cupsenable, cupsaccept)");
        else
            r.ok(nomeItem, porta + " = spooler printer " + descricao + ", accepting jobs");
        return;
    }
    const std::string erro = verificarDispositivoGravavel(destino.nome);
    if (!erro.empty())
        r.falha(nomeItem, porta + ": " + erro,
                "connect the printer, or map the port to its device in [printers], and check the "
                "device's permissions");
    else
        r.ok(nomeItem, porta + " = " + destino.nome + ", writable");
}

void verificarLayout(Relatorio& r, const std::string& nomeItem, std::optional<double> id) {
    if (!id) {
        r.falha(nomeItem, "the company's parameters name no layout",
                "choose the label layout in the company's parameters");
        return;
    }
    const std::string numero = Value(*id).toString();
    Query q(conexaoPrincipal(),
            "SELECT DESCRICAO, ATIVO, NOVO_LAYOUT, SQL FROM zanto_ven.layout_exp "
            "WHERE ID_LAYOUT_EXP = :ID");
    q.bind("ID", Value(*id));
    ResultSet l = q.abrir();
    if (l.vazio()) {
        r.falha(nomeItem, "layout " + numero + " does not exist",
                "create it or choose an existing layout in the company's parameters");
        return;
    }
    const std::string titulo = "layout " + numero + " \"" + l.campo("DESCRICAO").toString() + "\"";
    if (l.campo("ATIVO").isNull() || l.campo("ATIVO").toDouble() != 1) {
        r.falha(nomeItem, titulo + " is not active", "activate the layout or choose an active one");
        return;
    }
    const std::string sql = l.campo("SQL").toString();
    if (aparar(sql).empty()) {
        r.falha(nomeItem, titulo + " has no data query", "write the layout's data query");
        return;
    }
    try {
        const auto colunas = Query(conexaoPrincipal(), sql).descrever();
        r.ok(nomeItem, titulo + " active, its query prepares (" + std::to_string(colunas.size()) +
                           " columns)");
    } catch (const std::exception& e) {
        r.falha(nomeItem, titulo + ": its query does not prepare: " + textoDoErro(e),
                "correct the layout's data query");
    }
}

void verificarPlataforma(Relatorio& r, int empresa) {
    ResultSet api = Query(conexaoPrincipal(),
                          "SELECT URL FROM zanto_mat.integracao_api WHERE NOME = 'ECOTRACE'")
                        .abrir();
    if (api.vazio()) {
        r.ok("platform", "not configured: confirmations are not reported");
        return;
    }
    const std::string url = aparar(api.campo("URL").toString());
    const bool tls = minusculas(url).rfind("https://", 0) == 0;
    if (!tls) {
        // The token request carries the platform password: never over plain HTTP.
        r.falha("platform", url + ": not https, the token request would send the password in clear",
                "use https: set zanto_mat.integracao_api.url to the platform's https:// address");
        return;
    }
    TFMXTransporte transporte;
    transporte.Acesso = AcessoBanco::porConexao(&conexaoPrincipal());
    transporte.FCodigoEmpresaAutenticacao = empresa;
    const auto inicio = std::chrono::steady_clock::now();
    try {
        const std::string token = transporte.AutenticacaoExceptionEcoTraceMETODO();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - inicio)
                            .count();
        if (token.empty()) {
            r.falha("platform", url + ": the token request answered without a token",
                    "check the platform's address (zanto_mat.integracao_api.url)");
            return;
        }
        r.ok("platform", url + ": token issued in " + std::to_string(ms) +
                             " ms, certificate and host name verified");
    } catch (const std::exception& e) {
        r.falha("platform",
                url + ": the token request failed: " +
                    cortado(textoDoErro(e), kLimiteRespostaPlataforma),
                "check the address, that the platform answers from this station, the login "
                "(usuario, senha) in zanto_mat.integracao_api, and that the certificate is "
                "trusted ([platform] ca_file)");
    }
}

}  // namespace

std::vector<ItemVerificacao> verificarEstacao(
    const AcessoVerificacao& acesso,
    const std::function<void(const ItemVerificacao&)>& aoVerificar) {
    Relatorio r(aoVerificar);
    const char* const depois[] = {
        "role password", "clock",    "company parameters", "station",       "slaughter schedule",
        "reader 1",      "reader 2", "label ports",        "label layouts", "platform"};
    auto semSessao = [&](std::size_t desde) {
        for (std::size_t i = desde; i < std::size(depois); ++i) r.falha(depois[i], kSemSessao, "");
    };

    if (!acesso.programaTela.empty()) verificarTela(r, acesso.programaTela);

    try {
        recarregarConfiguracaoInstalacao();
    } catch (const ArquivoIlegivel& e) {
        r.falha("settings", textoDoErro(e), acaoArquivoIlegivel(e.arquivo));
        return r.itens;
    } catch (const std::exception& e) {
        r.falha("settings", textoDoErro(e), "correct the installation settings file");
        return r.itens;
    }

    ConnectionParams params;
    try {
        params = lerNomeServidor(acesso.servidor);
    } catch (const std::exception& e) {
        r.falha("database", textoDoErro(e), "give --server as [HOST[:PORT]/]DATABASE");
        semSessao(0);
        return r.itens;
    }
    params.user = acesso.usuario;
    params.password = acesso.senha;
    try {
        verificarBanco(r, acesso, params);
    } catch (const std::exception&) {
        semSessao(0);
        return r.itens;
    }

    ContextoDados contexto;
    try {
        Global_Library->definirParametros(params, acesso.empresa);
        Global_Library->conectar();
        r.ok("role password", "the session took role zanto_user");
    } catch (const std::exception& e) {
        r.falha("role password", textoDoErro(e),
                "set [database] role_password in " +
                    (configuracaoInstalacao().arquivo.empty() ? std::string("the settings file")
                                                              : configuracaoInstalacao().arquivo) +
                    " (or ZANTO_ROLE_PASSWORD) to the database's role password");
        semSessao(1);
        return r.itens;
    }

    // From here on every check runs on the session, and one failing does not stop the others.
    // A check that stopped on an error: the error is this item's detail, and the action says
    // what to look at.
    auto cada = [&](const char* nome, const std::function<void()>& verificacao) {
        try {
            verificacao();
        } catch (const std::exception& e) {
            r.falha(nome, textoDoErro(e), acaoErroInesperado(nome));
        }
    };
    cada("clock", [&] { verificarRelogio(r); });
    std::optional<int> empresa;
    std::optional<ParametrosEmpresa> parametros;
    std::optional<TParametrizacaoPeriferico> periferico;
    cada("company parameters", [&] {
        const int codigo = EmpresaSessao();
        parametros = verificarParametros(r, codigo);
        empresa = codigo;
    });
    if (!empresa) {
        // Everything after this is looked up by the company.
        for (const char* nome :
             {"station", "slaughter schedule", "reader 1", "reader 2", "label ports", "platform"})
            r.falha(nome, kSemEmpresa, "");
        return r.itens;
    }
    cada("station", [&] { periferico = verificarEstacaoPeriferico(r, *empresa, NomeEstacao()); });
    cada("slaughter schedule", [&] { verificarEscala(r, *empresa); });

    if (periferico) {
        const TParametrizacaoPeriferico& p = *periferico;
        const bool semPortas = p.TerminalSemPortaSerial != 0;
        cada("reader 1", [&] {
            verificarLeitor(r,
                            {"reader 1", p.TipoLeitor == "S", p.PortaComunicacaoLeitor,
                             p.TipoLeitor, p.BitsSegundosLeitor, p.BitsDadosLeitor,
                             p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor},
                            semPortas);
        });
        cada("reader 2", [&] {
            verificarLeitor(
                r,
                {"reader 2", p.TipoLeitor2 == "S" && p.AtivaLeitor2 == 1, p.PortaComunicacaoLeitor2,
                 p.TipoLeitor2, p.BitsSegundosLeitor2, p.BitsDadosLeitor2, p.BitsParadaLeitor2,
                 p.ParidadeLeitor2, p.ControleFluxoLeitor2},
                semPortas);
        });
    } else {
        r.falha("reader 1", "not checked: the station has no peripheral settings", "");
        r.falha("reader 2", "not checked: the station has no peripheral settings", "");
    }

    if (parametros) {
        const bool identifica = parametros->metodo == "E";
        if (!identifica && !parametros->imprimeCouro)
            r.ok("label ports", "the company prints no labels at this checkpoint");
        if (identifica) {
            // The identification label goes to the default printer until the operator chooses
            // another one on the screen.
            cada("identification label port",
                 [&] { verificarPortaEtiqueta(r, "identification label port", "TSPRN"); });
            cada("identification label layout", [&] {
                verificarLayout(r, "identification label layout", parametros->layoutIdentificacao);
            });
        }
        if (parametros->imprimeCouro) {
            cada("hide label port",
                 [&] { verificarPortaEtiqueta(r, "hide label port", parametros->portaCouro); });
            cada("hide label layout",
                 [&] { verificarLayout(r, "hide label layout", parametros->layoutCouro); });
        }
    } else {
        r.falha("label ports", "not checked: the company has no parameters", "");
    }

    cada("platform", [&] { verificarPlataforma(r, *empresa); });
    return r.itens;
}

std::string linhaVerificacao(const ItemVerificacao& item) {
    std::string linha =
        std::string(item.ok ? "OK      " : "FAILED  ") + item.nome + ": " + item.detalhe;
    if (!item.ok && !item.acao.empty()) linha += "\n        -> " + item.acao;
    return linha;
}

std::string relatorioJsonVerificacao(const std::vector<ItemVerificacao>& itens) {
    nlohmann::ordered_json checks = nlohmann::ordered_json::array();
    for (const auto& item : itens) {
        nlohmann::ordered_json c = {{"name", item.nome}, {"ok", item.ok}, {"detail", item.detalhe}};
        if (!item.ok) c["action"] = item.acao;
        checks.push_back(std::move(c));
    }
    const nlohmann::ordered_json raiz = {{"ok", verificacaoAprovada(itens)},
                                         {"checks", std::move(checks)}};
    // Invalid UTF-8 from a server message is replaced rather than failing the report.
    return raiz.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool verificacaoAprovada(const std::vector<ItemVerificacao>& itens) {
    if (itens.empty()) return false;
    for (const auto& item : itens)
        if (!item.ok) return false;
    return true;
}

}  // namespace zanto
