#include "system/Http.h"

#include "system/ConexaoAquecida.h"
#include "system/HttpInterno.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace zanto::http {

using namespace interno;

namespace {

// What the callbacks see of one transfer.
struct Transferencia {
    std::string corpo;
    std::size_t limiteCorpo = 0;  // 0: none
    bool excedeu = false;
    Relogio::time_point ultimaAtividade = Relogio::now();
    bool conectado = false;
};

size_t aoReceberCorpo(char* dados, size_t tamanho, size_t quantidade, void* usuario) {
    auto* t = static_cast<Transferencia*>(usuario);
    const size_t n = tamanho * quantidade;
    if (t->limiteCorpo > 0 && t->corpo.size() + n > t->limiteCorpo) {
        // Returning less than given stops the transfer at once.
        t->excedeu = true;
        return 0;
    }
    t->corpo.append(dados, n);
    t->ultimaAtividade = Relogio::now();
    return n;
}

size_t aoReceberCabecalho(char*, size_t tamanho, size_t quantidade, void* usuario) {
    static_cast<Transferencia*>(usuario)->ultimaAtividade = Relogio::now();
    return tamanho * quantidade;
}

// Called once the connection (TLS included) is up or a kept one is taken again, just before the
// request goes out: from here on the read limit applies.
int aoConectar(void* usuario, char*, char*, int, int) {
    auto* t = static_cast<Transferencia*>(usuario);
    t->conectado = true;
    t->ultimaAtividade = Relogio::now();
    return CURL_PREREQFUNC_OK;
}

// The sockets of the open connections. Many servers write a reply's header and body in two
// pieces without TCP_NODELAY: the second waits until the first is acknowledged, and Linux delays
// that ACK up to 40 ms on a connection that looks like request and reply. Asking for quick ACKs
// once the request is out lets the second piece follow at once. The request of a reused
// connection gives no socket to look at, so it is asked on every open one (one or two).
class SocketsAbertos {
  public:
    void abrir(curl_socket_t s) {
        std::lock_guard<std::mutex> vez(trava_);
        sockets_.insert(s);
    }
    void fechar(curl_socket_t s) {
        std::lock_guard<std::mutex> vez(trava_);
        sockets_.erase(s);
    }
    void pedirAckRapido() {
        std::lock_guard<std::mutex> vez(trava_);
        const int sim = 1;
        for (const curl_socket_t s : sockets_)
            setsockopt(s, IPPROTO_TCP, TCP_QUICKACK, &sim, sizeof sim);
    }

  private:
    std::mutex trava_;
    std::set<curl_socket_t> sockets_;
};

SocketsAbertos& socketsAbertos() {
    // Never destroyed: libcurl closes kept connections at process end, after other statics.
    static auto* unico = new SocketsAbertos;
    return *unico;
}

int aoCriarSocket(void*, curl_socket_t s, curlsocktype tipo) {
    if (tipo == CURLSOCKTYPE_IPCXN) socketsAbertos().abrir(s);
    return CURL_SOCKOPT_OK;
}

int aoFecharSocket(void*, curl_socket_t s) {
    socketsAbertos().fechar(s);
    return ::close(s);
}

struct LiberaEasy {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaMulti {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

void interno::iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// The handles kept for the process: the multi handle holds the open connections and the name
// cache, the easy handle the TLS sessions. One request uses them at a time; a request made while
// another thread holds them gets handles (and a connection) of its own.
struct Reservatorio {
    std::mutex trava;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;

    void liberar() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
    }
    ~Reservatorio() { liberar(); }
};

Reservatorio& reservatorio() {
    // libcurl (and the TLS library under it) is set up before this object exists, so the
    // connections are closed at process end before either is torn down.
    iniciarCurl();
    static Reservatorio unico;
    return unico;
}

// ---- Kept addresses ---------------------------------------------------------------------

// How long after a failed lookup of a host its kept address is used without asking again.
constexpr auto kSemServidorDeNomes = std::chrono::seconds(60);

}  // namespace

interno::Destino interno::destinoDaUrl(const std::string& url) {
    Destino d;
    CURLU* u = curl_url();
    if (!u) return d;
    char* host = nullptr;
    char* porta = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &porta, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        d.host = host;
        d.porta = porta;
    }
    curl_free(host);
    curl_free(porta);
    curl_url_cleanup(u);
    // An IPv4 or a bracketed IPv6 address needs no lookup.
    const bool numerico =
        !d.host.empty() &&
        (d.host.front() == '[' || d.host.find_first_not_of("0123456789.") == std::string::npos);
    if (numerico) d.host.clear();
    return d;
}

namespace {

// The last address each host answered from, and when its lookup last failed. The file holds one
// "host address" line per host.
class EnderecosConhecidos {
  public:
    std::optional<std::string> endereco(const std::string& host, const std::string& arquivo) {
        std::lock_guard<std::mutex> vez(trava_);
        lerUmaVez(arquivo);
        const auto achado = porHost_.find(host);
        if (achado == porHost_.end()) return std::nullopt;
        return achado->second;
    }
    // The kept address when the host's lookup failed recently.
    std::optional<std::string> semServidorDeNomes(const std::string& host,
                                                  const std::string& arquivo) {
        {
            std::lock_guard<std::mutex> vez(trava_);
            const auto falha = falhaNome_.find(host);
            if (falha == falhaNome_.end() || Relogio::now() - falha->second > kSemServidorDeNomes)
                return std::nullopt;
        }
        return endereco(host, arquivo);
    }
    void falhouNome(const std::string& host) {
        std::lock_guard<std::mutex> vez(trava_);
        falhaNome_[host] = Relogio::now();
    }
    void guardar(const std::string& host, const std::string& endereco, const std::string& arquivo) {
        std::lock_guard<std::mutex> vez(trava_);
        lerUmaVez(arquivo);
        if (porHost_[host] == endereco) return;
        porHost_[host] = endereco;
        if (!arquivo.empty()) gravar(arquivo);
    }
    void esquecer() {
        std::lock_guard<std::mutex> vez(trava_);
        porHost_.clear();
        falhaNome_.clear();
        lidos_.clear();
    }

  private:
    void lerUmaVez(const std::string& arquivo) {
        if (arquivo.empty() || !lidos_.insert(arquivo).second) return;
        std::ifstream entrada(arquivo);
        std::string linha;
        while (std::getline(entrada, linha)) {
            std::istringstream campos(linha);
            std::string host, endereco;
            if (campos >> host >> endereco) porHost_.emplace(host, endereco);
        }
    }
    // Written whole to a new file that then takes the old one's place, so that a crash never
    // leaves half a file.
    void gravar(const std::string& arquivo) {
        const std::string novo = arquivo + ".novo";
        {
            std::ofstream saida(novo, std::ios::trunc);
            for (const auto& [host, endereco] : porHost_) saida << host << ' ' << endereco << '\n';
            if (!saida.flush()) return;  // a station that cannot write keeps them in memory
        }
        std::rename(novo.c_str(), arquivo.c_str());
    }

    std::mutex trava_;
    std::map<std::string, std::string> porHost_;
    std::map<std::string, Relogio::time_point> falhaNome_;
    std::set<std::string> lidos_;
};

EnderecosConhecidos& enderecosConhecidos() {
    static EnderecosConhecidos unico;
    return unico;
}

}  // namespace

std::optional<std::string> interno::enderecoSemServidorDeNomes(const std::string& host,
                                                               const std::string& arquivo) {
    return enderecosConhecidos().semServidorDeNomes(host, arquivo);
}

std::optional<std::string> interno::enderecoGuardado(const std::string& host,
                                                     const std::string& arquivo) {
    return enderecosConhecidos().endereco(host, arquivo);
}

void interno::nomeFalhou(const std::string& host) {
    enderecosConhecidos().falhouNome(host);
}

void interno::guardarEndereco(const std::string& host, const std::string& endereco,
                              const std::string& arquivo) {
    enderecosConhecidos().guardar(host, endereco, arquivo);
}

std::string interno::avisoEnderecoGuardado(const std::string& host, const std::string& endereco) {
    return "O servidor de nomes não respondeu por " + host +
           "; usado o último endereço conhecido (" + endereco + ")";
}

namespace {

std::string textoTamanho(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

ErroTransporte interno::respostaGrande(std::size_t limite) {
    return ErroTransporte("Resposta do servidor maior que " + textoTamanho(limite), false);
}

ErroTransporte interno::prazoEsgotado(bool conectado, bool iniciada) {
    if (!iniciada)
        return ErroTransporte("Tempo total esgotado antes do início da requisição", false);
    return ErroTransporte(conectado ? "Tempo total esgotado: o servidor não concluiu a resposta "
                                      "no prazo"
                                    : "Tempo total esgotado: o servidor não aceitou a conexão "
                                      "no prazo",
                          !conectado);
}

ErroTransporte interno::leituraEsgotada(long limiteLeituraMs) {
    return ErroTransporte(
        "Read timed out: o servidor não respondeu em " + std::to_string(limiteLeituraMs) + " ms",
        false);
}

namespace {

[[noreturn]] void falhar(CURLcode codigo, const char* detalhe, bool conectado) {
    const std::string texto = (detalhe && *detalhe) ? detalhe : curl_easy_strerror(codigo);
    switch (codigo) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            throw ErroTransporte("Socket Error: " + texto, true);
        case CURLE_OPERATION_TIMEDOUT:
            if (!conectado) throw ErroTransporte("Socket Error: " + texto, true);
            throw ErroTransporte("Tempo esgotado aguardando o servidor: " + texto, false);
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            throw ErroTransporte("Falha na verificação do certificado do servidor: " + texto,
                                 false);
        case CURLE_SSL_CONNECT_ERROR:
            throw ErroTransporte("Falha na conexão segura com o servidor: " + texto, false);
        default:
            throw ErroTransporte(texto, false);
    }
}

}  // namespace

void interno::opcoesDeConexao(CURL* c, const Requisicao& requisicao, curl_slist* resolucao,
                              char* erro) {
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_URL, requisicao.url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A lookup given up on (time limit, deadline) leaves its resolver thread behind instead of
    // waiting for the name server's own time-outs (seconds each) in curl_multi_remove_handle.
    curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    if (resolucao) curl_easy_setopt(c, CURLOPT_RESOLVE, resolucao);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!requisicao.arquivoCertificados.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, requisicao.arquivoCertificados.c_str());
    if (requisicao.limiteConexaoMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, requisicao.limiteConexaoMs);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, aoCriarSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, aoFecharSocket);
}

namespace {

// What one exchange learnt about its name lookup.
struct Consulta {
    bool nomeFalhou = false;  // the lookup failed or ran out of time
    std::string endereco;     // the address that answered
};

// One exchange; `resolver` ("+host:port:address"), when given, stands in for the name lookup.
Resposta trocar(const Requisicao& requisicao, const std::string& resolver, Consulta& consulta) {
    const bool comPrazo = requisicao.prazo != Relogio::time_point{};
    Reservatorio& reservado = reservatorio();
    std::unique_lock<std::mutex> vez(reservado.trava, std::try_to_lock);
    std::unique_ptr<CURL, LiberaEasy> easyProprio;
    std::unique_ptr<CURLM, LiberaMulti> multiProprio;
    CURL* c = nullptr;
    CURLM* multi = nullptr;
    if (vez.owns_lock()) {
        if (!reservado.multi) reservado.multi = curl_multi_init();
        if (!reservado.easy) reservado.easy = curl_easy_init();
        c = reservado.easy;
        multi = reservado.multi;
    } else {
        easyProprio.reset(curl_easy_init());
        multiProprio.reset(curl_multi_init());
        c = easyProprio.get();
        multi = multiProprio.get();
    }
    if (!c || !multi) throw ErroTransporte("Não foi possível iniciar o cliente HTTP", false);
    if (comPrazo && Relogio::now() >= requisicao.prazo) throw prazoEsgotado(false, false);
    // The kept handle starts every request from libcurl's defaults (its open connections and
    // TLS sessions stay), and drops this request's pointers when done.
    curl_easy_reset(c);
    struct Restaura {
        CURL* c;
        ~Restaura() { curl_easy_reset(c); }
    } restaura{c};

    Transferencia t;
    t.limiteCorpo = requisicao.tamanhoMaximoResposta;
    char erro[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, LiberaLista> resolucao;
    if (!resolver.empty()) resolucao.reset(curl_slist_append(nullptr, resolver.c_str()));
    opcoesDeConexao(c, requisicao, resolucao.get(), erro);
    // A declared length over the limit is refused before any of the body is read.
    if (requisicao.tamanhoMaximoResposta > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                         curl_off_t(requisicao.tamanhoMaximoResposta));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, aoReceberCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, aoReceberCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, aoConectar);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);

    std::unique_ptr<curl_slist, LiberaLista> cabecalhos;
    auto acrescentar = [&](const std::string& linha) {
        curl_slist* nova = curl_slist_append(cabecalhos.get(), linha.c_str());
        if (!nova) throw ErroTransporte("Sem memória para os cabeçalhos HTTP", false);
        cabecalhos.release();
        cabecalhos.reset(nova);
    };
    for (const auto& [nome, valor] : requisicao.cabecalhos) acrescentar(nome + ": " + valor);
    // No "Expect: 100-continue" round trip before a body.
    acrescentar("Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());

    if (requisicao.metodo == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (requisicao.metodo == "POST" || requisicao.metodo == "PUT") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, requisicao.corpo.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requisicao.corpo.size()));
        if (requisicao.metodo == "PUT") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
    } else {
        throw ErroTransporte("Método HTTP não suportado: " + requisicao.metodo, false);
    }

    // A multi loop rather than libcurl's low-speed limit: a silent server is given up on as soon
    // as the read limit passes after the last byte, and any server once the deadline passes,
    // while the call stays synchronous.
    if (curl_multi_add_handle(multi, c) != CURLM_OK)
        throw ErroTransporte("Não foi possível iniciar o cliente HTTP", false);
    int ativos = 1;
    bool leituraEsgotada = false, prazoPassou = false;
    while (ativos > 0) {
        if (curl_multi_perform(multi, &ativos) != CURLM_OK) break;
        if (t.conectado) socketsAbertos().pedirAckRapido();
        if (ativos == 0) break;
        const auto agora = Relogio::now();
        if (comPrazo && agora >= requisicao.prazo) {
            prazoPassou = true;
            break;
        }
        if (requisicao.limiteLeituraMs > 0 && t.conectado &&
            agora - t.ultimaAtividade > std::chrono::milliseconds(requisicao.limiteLeituraMs)) {
            leituraEsgotada = true;
            break;
        }
        int esperaMs = 50;
        if (comPrazo)
            esperaMs = int(std::clamp<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(requisicao.prazo - agora).count(), 0,
                50));
        curl_multi_poll(multi, nullptr, 0, esperaMs, nullptr);
    }

    CURLcode resultado = CURLE_OK;
    bool terminou = false;
    int restantes = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &restantes))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
            resultado = msg->data.result;
            terminou = true;
        }
    // An unfinished transfer's connection is closed here, never kept for reuse.
    curl_multi_remove_handle(multi, c);
    curl_off_t consultaNome = 0;
    curl_easy_getinfo(c, CURLINFO_NAMELOOKUP_TIME_T, &consultaNome);
    consulta.nomeFalhou =
        !t.conectado &&
        ((terminou && resultado == CURLE_COULDNT_RESOLVE_HOST) ||
         ((prazoPassou || resultado == CURLE_OPERATION_TIMEDOUT) && consultaNome == 0));

    if (prazoPassou) throw prazoEsgotado(t.conectado, true);
    if (leituraEsgotada) throw interno::leituraEsgotada(requisicao.limiteLeituraMs);
    if (!terminou) throw ErroTransporte("A requisição HTTP foi interrompida", false);
    if (t.excedeu || resultado == CURLE_FILESIZE_EXCEEDED)
        throw respostaGrande(requisicao.tamanhoMaximoResposta);
    if (resultado != CURLE_OK) falhar(resultado, erro, t.conectado);

    Resposta resposta;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
    char* endereco = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_PRIMARY_IP, &endereco) == CURLE_OK && endereco)
        consulta.endereco = endereco;
    resposta.corpo = std::move(t.corpo);
    return resposta;
}

}  // namespace

Resposta executar(const Requisicao& requisicao) {
    // A connection opened ahead for this server takes the request when it is still open; one
    // found closed, or that fails before any byte of the reply, leaves it to the path below.
    if (auto resposta = trocarEmConexaoAquecida(requisicao)) return std::move(*resposta);
    const Destino destino = destinoDaUrl(requisicao.url);
    if (destino.host.empty()) {
        Consulta consulta;
        return trocar(requisicao, {}, consulta);
    }
    EnderecosConhecidos& conhecidos = enderecosConhecidos();
    const std::string& arquivo = requisicao.arquivoEnderecos;
    auto resolver = [&](const std::string& endereco) {
        return "+" + destino.host + ":" + destino.porta + ":" + endereco;
    };
    // The name server failed a moment ago: no waiting for it again.
    if (const auto guardado = conhecidos.semServidorDeNomes(destino.host, arquivo)) {
        Consulta consulta;
        Resposta resposta = trocar(requisicao, resolver(*guardado), consulta);
        resposta.aviso = avisoEnderecoGuardado(destino.host, *guardado);
        return resposta;
    }
    Consulta consulta;
    try {
        Resposta resposta = trocar(requisicao, {}, consulta);
        if (!consulta.endereco.empty())
            conhecidos.guardar(destino.host, consulta.endereco, arquivo);
        return resposta;
    } catch (const ErroTransporte&) {
        if (!consulta.nomeFalhou) throw;
        conhecidos.falhouNome(destino.host);
        const auto guardado = conhecidos.endereco(destino.host, arquivo);
        if (!guardado) throw;
        if (requisicao.prazo != Relogio::time_point{} && Relogio::now() >= requisicao.prazo) throw;
        Consulta outra;
        Resposta resposta = trocar(requisicao, resolver(*guardado), outra);
        resposta.aviso = avisoEnderecoGuardado(destino.host, *guardado);
        return resposta;
    }
}

void esquecerEnderecos() {
    enderecosConhecidos().esquecer();
}

void liberarConexoes() {
    fecharConexoesAquecidas();
    Reservatorio& reservado = reservatorio();
    std::lock_guard<std::mutex> vez(reservado.trava);
    reservado.liberar();
}

std::string codificarValorUrl(std::string_view valor) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string saida;
    saida.reserve(valor.size());
    for (const char ch : valor) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            saida += ch;
        } else {
            saida += '%';
            saida += kHex[c >> 4];
            saida += kHex[c & 0x0F];
        }
    }
    return saida;
}

}  // namespace zanto::http
