// zanto-panel: the line panel, a read-only web panel of the slaughter line over HTTPS.
//   zanto-panel [--config FILE]            serves the panel
//   zanto-panel [--config FILE] --add-user NAME
//                                          adds a user or changes its password (read from the
//                                          terminal, or one line of standard input)
#include <httplib.h>
#include <openssl/evp.h>
#include <termios.h>
#include <unistd.h>

#include <pthread.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "Certificado.h"
#include "Configuracao.h"
#include "Consultas.h"
#include "Feed.h"
#include "Paginas.h"
#include "Usuarios.h"

using namespace painel;

namespace {

constexpr const char* kConfiguracaoPadrao = "/etc/zanto-checkpoint/panel.conf";
constexpr auto kAtrasoLoginErrado = std::chrono::seconds(1);

std::string lerSenha() {
    std::string senha;
    if (isatty(STDIN_FILENO)) {
        termios antes{};
        tcgetattr(STDIN_FILENO, &antes);
        termios semEco = antes;
        semEco.c_lflag &= static_cast<tcflag_t>(~ECHO);
        std::cerr << "Senha: " << std::flush;
        tcsetattr(STDIN_FILENO, TCSANOW, &semEco);
        std::getline(std::cin, senha);
        std::string repetida;
        std::cerr << "\nRepita a senha: " << std::flush;
        std::getline(std::cin, repetida);
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::cerr << "\n";
        if (senha != repetida) throw std::runtime_error("as senhas não conferem");
    } else {
        std::getline(std::cin, senha);
    }
    if (!senha.empty() && senha.back() == '\r') senha.pop_back();
    return senha;
}

// "Basic base64(name:password)" -> name and password.
bool lerBasic(const std::string& cabecalho, std::string& nome, std::string& senha) {
    const std::string prefixo = "Basic ";
    if (cabecalho.compare(0, prefixo.size(), prefixo) != 0) return false;
    const std::string b64 = cabecalho.substr(prefixo.size());
    if (b64.empty() || b64.size() > 1024 || b64.size() % 4 != 0) return false;
    std::string saida(b64.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()),
                                  static_cast<int>(b64.size()));
    if (n < 0) return false;
    std::size_t tamanho = static_cast<std::size_t>(n);
    if (b64.back() == '=') --tamanho;
    if (b64.size() >= 2 && b64[b64.size() - 2] == '=') --tamanho;
    saida.resize(tamanho);
    const auto doisPontos = saida.find(':');
    if (doisPontos == std::string::npos) return false;
    nome = saida.substr(0, doisPontos);
    senha = saida.substr(doisPontos + 1);
    return true;
}

// An id of the query string; nullopt when absent or not a plain number.
std::optional<long long> idDe(const httplib::Request& req) {
    const std::string v = req.get_param_value("id");
    if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(v);
}

void html(httplib::Response& res, const std::string& corpo, int status = 200) {
    res.status = status;
    res.set_content(corpo, "text/html; charset=utf-8");
}

int servir(const Configuracao& cfg) {
    // SIGTERM and SIGINT are taken by one thread of their own (below), not by a handler.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    Configuracao c = cfg;
    if (c.certificado.empty() != c.chave.empty())
        throw std::runtime_error("tls_certificate e tls_key vão juntos: informe os dois ou nenhum");
    if (c.certificado.empty()) {
        const std::filesystem::path pasta = std::filesystem::path(c.usuarios).parent_path();
        c.certificado = (pasta / "panel-selfsigned.crt").string();
        c.chave = (pasta / "panel-selfsigned.key").string();
        if (!std::filesystem::exists(c.certificado) || !std::filesystem::exists(c.chave)) {
            gerarCertificado(c.certificado, c.chave);
            std::cerr << "zanto-panel: certificado autoassinado criado em " << c.certificado << "\n";
        }
    }
    Usuarios usuarios(c.usuarios);
    usuarios.carregar();
    Banco banco(c);
    Consultas consultas(banco);
    Feed feed(consultas, std::chrono::milliseconds(c.sondagemMs), paginas::linhaAgora);

    httplib::SSLServer servidor(c.certificado.c_str(), c.chave.c_str());
    if (!servidor.is_valid())
        throw std::runtime_error("certificado ou chave TLS inválidos: " + c.certificado + ", " + c.chave);
    servidor.new_task_queue = [] { return new httplib::ThreadPool(160); };
    servidor.set_read_timeout(std::chrono::seconds(10));
    servidor.set_write_timeout(std::chrono::seconds(10));
    servidor.set_payload_max_length(64 * 1024);
    servidor.set_default_headers({{"Cache-Control", "no-store"},
                                  {"X-Content-Type-Options", "nosniff"},
                                  {"X-Frame-Options", "DENY"},
                                  {"Referrer-Policy", "no-referrer"},
                                  {"Content-Security-Policy",
                                   "default-src 'self'; style-src 'self' 'unsafe-inline'; "
                                   "img-src 'self' data:; frame-ancestors 'none'"}});

    servidor.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        std::string nome, senha;
        const bool informou = req.has_header("Authorization");
        if (informou && lerBasic(req.get_header_value("Authorization"), nome, senha) &&
            usuarios.verificar(nome, senha))
            return httplib::Server::HandlerResponse::Unhandled;
        if (informou) std::this_thread::sleep_for(kAtrasoLoginErrado);
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"Painel da linha\", charset=\"UTF-8\"");
        res.set_content(paginas::erro("Acesso negado", "Usuário ou senha inválidos."),
                        "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });

    servidor.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        const Feed::Quadro q = feed.atual();
        html(res, paginas::inicio(q.html, q.versao));
    });
    servidor.Get("/painel.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(paginas::script(), "text/javascript; charset=utf-8");
    });
    servidor.Get("/eventos", [&](const httplib::Request& req, httplib::Response& res) {
        long long versao = 0;
        const std::string v = req.get_param_value("v");
        if (!v.empty() && v.size() < 19 && v.find_first_not_of("0123456789") == std::string::npos)
            versao = std::stoll(v);
        res.set_header("X-Accel-Buffering", "no");
        res.set_chunked_content_provider(
            "text/event-stream",
            [&feed, versao, primeira = true](std::size_t, httplib::DataSink& sink) mutable {
                // Browsers drop the stream when the machine's network changes (an interface
                // comes or goes) and wait 3 s by default before they come back: ask for 0.5 s.
                if (primeira) {
                    primeira = false;
                    static constexpr char kVoltar[] = "retry: 500\n\n";
                    if (!sink.write(kVoltar, sizeof kVoltar - 1)) return false;
                }
                Feed::Quadro q;
                std::string mensagem;
                if (feed.esperar(versao, q, std::chrono::seconds(15))) {
                    versao = q.versao;
                    mensagem = "event: linha\nid: " + std::to_string(q.versao) + "\n";
                    std::size_t inicio = 0;
                    while (inicio <= q.html.size()) {
                        const auto fim = q.html.find('\n', inicio);
                        mensagem += "data: " + q.html.substr(inicio, fim == std::string::npos
                                                                         ? std::string::npos
                                                                         : fim - inicio) + "\n";
                        if (fim == std::string::npos) break;
                        inicio = fim + 1;
                    }
                    mensagem += "\n";
                } else {
                    mensagem = ": ainda aqui\n\n";  // keeps the stream open through proxies
                }
                return sink.write(mensagem.data(), mensagem.size());
            });
    });
    servidor.Get("/rastreio", [&](const httplib::Request& req, httplib::Response& res) {
        try {
            if (const auto id = idDe(req)) {
                Resposta r;
                r.historia = consultas.historia(*id);
                if (!r.historia) return html(res, paginas::busca("", r), 404);
                r.achados.registros = {*id};
                return html(res, paginas::busca("", r));
            }
            const std::string chave = req.get_param_value("q");
            html(res, paginas::busca(chave, consultas.responder(chave)));
        } catch (const ErroBanco& erro) {
            html(res, paginas::erro("Rastreio", std::string("Consulta não respondida: ") + erro.what()), 503);
        }
    });
    servidor.Get("/lote", [&](const httplib::Request& req, httplib::Response& res) {
        try {
            const auto id = idDe(req);
            const auto l = id ? consultas.lote(*id) : std::nullopt;
            if (!l) return html(res, paginas::erro("Lote", "Lote não encontrado."), 404);
            html(res, paginas::lote(*l));
        } catch (const ErroBanco& erro) {
            html(res, paginas::erro("Lote", std::string("Consulta não respondida: ") + erro.what()), 503);
        }
    });
    servidor.Get("/lote.csv", [&](const httplib::Request& req, httplib::Response& res) {
        try {
            const auto id = idDe(req);
            const auto l = id ? consultas.lote(*id) : std::nullopt;
            if (!l) return html(res, paginas::erro("Lote", "Lote não encontrado."), 404);
            res.set_header("Content-Disposition", "attachment; filename=\"lote-" +
                                                      l->cabecalho.valor(0, "nr_lote") + ".csv\"");
            res.set_content(paginas::csvLote(*l), "text/csv; charset=utf-8");
        } catch (const ErroBanco& erro) {
            html(res, paginas::erro("Lote", std::string("Consulta não respondida: ") + erro.what()), 503);
        }
    });
    // Answers the library gives on its own (too long an address, unknown page) say why, in words.
    servidor.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string texto = "Pedido inválido.";
        if (res.status == 414)
            texto = "Texto de busca longo demais: use um brinco, crachá, RFID, lote, sequência com "
                    "data, DIA ou GTA.";
        else if (res.status == 404)
            texto = "Página não encontrada.";
        res.set_content(paginas::erro("Rastreio", texto), "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
    servidor.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        html(res, paginas::erro("Erro", "O pedido não pôde ser atendido."), 503);
    });

    int porta = c.porta;
    if (porta == 0) {
        porta = servidor.bind_to_any_port(c.endereco);
        if (porta < 0) throw std::runtime_error("não foi possível escutar em " + c.endereco);
    } else if (!servidor.bind_to_port(c.endereco, porta)) {
        throw std::runtime_error("não foi possível escutar em " + c.endereco + ":" + std::to_string(porta));
    }
    feed.iniciar();
    // A stop signal ends the feed first, so that every open event stream lets go at once.
    std::thread parada([&] {
        int sinal = 0;
        sigwait(&sinais, &sinal);
        feed.parar();
        servidor.stop();
    });
    std::cout << "zanto-panel: https://" << c.endereco << ":" << porta << "/" << std::endl;
    const bool ok = servidor.listen_after_bind();
    pthread_kill(parada.native_handle(), SIGTERM);  // when the server ended on its own
    parada.join();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string caminho = kConfiguracaoPadrao;
    std::optional<std::string> novoUsuario;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--config" && i + 1 < argc) {
            caminho = argv[++i];
        } else if (a == "--add-user" && i + 1 < argc) {
            novoUsuario = argv[++i];
        } else {
            std::cerr << "uso: zanto-panel [--config ARQUIVO] [--add-user NOME]\n";
            return 2;
        }
    }
    try {
        const Configuracao c = Configuracao::ler(caminho);
        if (novoUsuario) {
            Usuarios usuarios(c.usuarios);
            usuarios.definir(*novoUsuario, lerSenha());
            std::cerr << "zanto-panel: usuário " << *novoUsuario << " gravado em " << c.usuarios << "\n";
            return 0;
        }
        return servir(c);
    } catch (const std::exception& erro) {
        std::cerr << "zanto-panel: " << erro.what() << "\n";
        return 1;
    }
}
