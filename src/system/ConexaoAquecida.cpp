#include "system/ConexaoAquecida.h"

#include <curl/curl.h>
#include <http_parser.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <map>

#include "system/HttpInterno.h"

namespace zanto::http {

using namespace interno;

namespace {

// How often a waiting loop looks at its deadline and at a request to stop.
constexpr int kIntervaloMs = 50;
// How long a request without a deadline waits for a connection still opening (its connect limit
// ends the opening sooner).
constexpr auto kEsperaSemPrazo = std::chrono::seconds(30);

struct LiberaUrl {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// One part of a URL as libcurl reads it; empty when absent.
std::string parteUrl(CURLU* u, CURLUPart parte, unsigned flags = 0) {
    char* texto = nullptr;
    std::string valor;
    if (curl_url_get(u, parte, &texto, flags) == CURLUE_OK && texto) valor = texto;
    curl_free(texto);
    return valor;
}

// Which parked connection a request may use: scheme, host and port, and the trust file.
std::string origem(const Requisicao& requisicao) {
    std::unique_ptr<CURLU, LiberaUrl> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, requisicao.url.c_str(), 0) != CURLUE_OK)
        return {};
    return parteUrl(u.get(), CURLUPART_SCHEME) + "://" + parteUrl(u.get(), CURLUPART_HOST) + ":" +
           parteUrl(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) + " " +
           requisicao.arquivoCertificados;
}

bool mesmoNome(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The request as libcurl writes it for http::executar: request line, Host (no port when it is
// the scheme's own), "Accept: */*" unless given, the request's headers in order, and for a body
// its length and libcurl's default type unless given. Throws when the URL cannot be read.
std::string textoRequisicao(const Requisicao& requisicao) {
    std::unique_ptr<CURLU, LiberaUrl> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, requisicao.url.c_str(), 0) != CURLUE_OK)
        throw ErroTransporte("URL inválida: " + requisicao.url, false);
    const std::string esquema = parteUrl(u.get(), CURLUPART_SCHEME);
    const std::string porta = parteUrl(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    std::string host = parteUrl(u.get(), CURLUPART_HOST);
    if (!((esquema == "https" && porta == "443") || (esquema == "http" && porta == "80")))
        host += ":" + porta;
    std::string alvo = parteUrl(u.get(), CURLUPART_PATH);
    if (alvo.empty()) alvo = "/";
    const std::string consulta = parteUrl(u.get(), CURLUPART_QUERY);
    if (!consulta.empty()) alvo += "?" + consulta;

    bool temHost = false, temAccept = false, temTipo = false;
    for (const auto& [nome, valor] : requisicao.cabecalhos) {
        temHost = temHost || mesmoNome(nome, "Host");
        temAccept = temAccept || mesmoNome(nome, "Accept");
        temTipo = temTipo || mesmoNome(nome, "Content-Type");
    }
    const bool comCorpo = requisicao.metodo == "POST" || requisicao.metodo == "PUT";
    if (!comCorpo && requisicao.metodo != "GET")
        throw ErroTransporte("Método HTTP não suportado: " + requisicao.metodo, false);

    std::string texto = requisicao.metodo + " " + alvo + " HTTP/1.1\r\n";
    if (!temHost) texto += "Host: " + host + "\r\n";
    if (!temAccept) texto += "Accept: */*\r\n";
    for (const auto& [nome, valor] : requisicao.cabecalhos) {
        // Header values never carry a line break of their own into the request.
        if (nome.find_first_of("\r\n:") != std::string::npos ||
            valor.find_first_of("\r\n") != std::string::npos)
            throw ErroTransporte("Cabeçalho HTTP inválido: " + nome, false);
        texto += nome + ": " + valor + "\r\n";
    }
    if (comCorpo) {
        texto += "Content-Length: " + std::to_string(requisicao.corpo.size()) + "\r\n";
        if (!temTipo) texto += "Content-Type: application/x-www-form-urlencoded\r\n";
    }
    texto += "\r\n";
    if (comCorpo) texto += requisicao.corpo;
    return texto;
}

// What the parser has read of one reply.
struct Leitura {
    std::size_t limite = 0;  // 0: none
    bool excedeu = false;
    bool completa = false;
    long status = 0;
    std::string corpo;
};

int aoFimCabecalhos(http_parser* p) {
    auto* l = static_cast<Leitura*>(p->data);
    // A declared length over the limit is refused before any of the body is read.
    if (l->limite > 0 && p->content_length != ULLONG_MAX && p->content_length > l->limite) {
        l->excedeu = true;
        return -1;
    }
    return 0;
}

int aoCorpo(http_parser* p, const char* dados, size_t n) {
    auto* l = static_cast<Leitura*>(p->data);
    if (l->limite > 0 && l->corpo.size() + n > l->limite) {
        l->excedeu = true;
        return -1;
    }
    l->corpo.append(dados, n);
    return 0;
}

int aoFimMensagem(http_parser* p) {
    auto* l = static_cast<Leitura*>(p->data);
    // An interim reply (1xx) is followed by the real one on the same connection.
    if (p->status_code >= 100 && p->status_code < 200) {
        l->corpo.clear();
        return 0;
    }
    l->status = p->status_code;
    l->completa = true;
    // Nothing after the reply is read as part of it.
    http_parser_pause(p, 1);
    return 0;
}

int esperar(curl_socket_t s, short evento, Relogio::time_point prazo, bool comPrazo) {
    int esperaMs = kIntervaloMs;
    if (comPrazo)
        esperaMs = int(std::clamp<long long>(
            std::chrono::ceil<std::chrono::milliseconds>(prazo - Relogio::now()).count(), 0,
            kIntervaloMs));
    pollfd p{s, evento, 0};
    return ::poll(&p, 1, esperaMs);
}

void pedirAckRapido(curl_socket_t s) {
    const int sim = 1;
    setsockopt(s, IPPROTO_TCP, TCP_QUICKACK, &sim, sizeof sim);
}

}  // namespace

// The handles of one connection. The easy handle stays in its multi handle for the
// connection's life: libcurl closes a connect-only connection whose handle leaves its multi.
struct ConexaoAquecida::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* resolucao = nullptr;
    char erro[CURL_ERROR_SIZE] = {};

    ~Handles() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(resolucao);
    }
};

ConexaoAquecida::ConexaoAquecida(const Requisicao& modelo) : modelo_(modelo) {
    iniciarCurl();
    abertura_ = std::thread([this] { abrir(); });
}

ConexaoAquecida::~ConexaoAquecida() {
    parar_ = true;
    if (abertura_.joinable()) abertura_.join();
}

bool ConexaoAquecida::terminou() {
    std::lock_guard<std::mutex> vez(trava_);
    return terminou_;
}

// On the opening thread: the host's kept address stands in for a name server that is failing
// or fails now, as for a request.
void ConexaoAquecida::abrir() {
    const Destino destino = destinoDaUrl(modelo_.url);
    const std::string& arquivo = modelo_.arquivoEnderecos;
    auto resolver = [&](const std::string& endereco) {
        return "+" + destino.host + ":" + destino.porta + ":" + endereco;
    };
    bool nomeFalhouAgora = false;
    bool aberta = false;
    if (destino.host.empty()) {
        aberta = conectar({}, nomeFalhouAgora);
    } else if (const auto guardado = enderecoSemServidorDeNomes(destino.host, arquivo)) {
        aberta = conectar(resolver(*guardado), nomeFalhouAgora);
        if (aberta) aviso_ = avisoEnderecoGuardado(destino.host, *guardado);
    } else {
        aberta = conectar({}, nomeFalhouAgora);
        if (aberta) {
            char* endereco = nullptr;
            if (curl_easy_getinfo(handles_->easy, CURLINFO_PRIMARY_IP, &endereco) == CURLE_OK &&
                endereco && *endereco)
                guardarEndereco(destino.host, endereco, arquivo);
        } else if (nomeFalhouAgora && !parar_) {
            nomeFalhou(destino.host);
            if (const auto guardado2 = enderecoGuardado(destino.host, arquivo)) {
                aberta = conectar(resolver(*guardado2), nomeFalhouAgora);
                if (aberta) aviso_ = avisoEnderecoGuardado(destino.host, *guardado2);
            }
        }
    }
    if (!aberta) handles_.reset();
    std::lock_guard<std::mutex> vez(trava_);
    conectada_ = aberta;
    terminou_ = true;
    terminouSinal_.notify_all();
}

bool ConexaoAquecida::conectar(const std::string& resolver, bool& nomeFalhou) {
    handles_ = std::make_unique<Handles>();
    Handles& h = *handles_;
    h.multi = curl_multi_init();
    h.easy = curl_easy_init();
    if (!h.multi || !h.easy) return false;
    if (!resolver.empty()) h.resolucao = curl_slist_append(nullptr, resolver.c_str());
    opcoesDeConexao(h.easy, modelo_, h.resolucao, h.erro);
    curl_easy_setopt(h.easy, CURLOPT_CONNECT_ONLY, 1L);
    // The requests written on it are HTTP/1.1: a server offered HTTP/2 must not pick it.
    curl_easy_setopt(h.easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The connect limit bounds the opening; without one, libcurl's own (300 s) would.
    if (modelo_.limiteConexaoMs <= 0) curl_easy_setopt(h.easy, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    if (curl_multi_add_handle(h.multi, h.easy) != CURLM_OK) {
        curl_easy_cleanup(h.easy);
        h.easy = nullptr;
        return false;
    }
    int ativos = 1;
    while (ativos > 0 && !parar_) {
        if (curl_multi_perform(h.multi, &ativos) != CURLM_OK) return false;
        if (ativos > 0) curl_multi_poll(h.multi, nullptr, 0, kIntervaloMs, nullptr);
    }
    if (ativos > 0) return false;  // stopped
    int restantes = 0;
    CURLcode resultado = CURLE_FAILED_INIT;
    while (CURLMsg* msg = curl_multi_info_read(h.multi, &restantes))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h.easy) resultado = msg->data.result;
    if (resultado == CURLE_OK) return true;
    curl_off_t consultaNome = 0;
    curl_easy_getinfo(h.easy, CURLINFO_NAMELOOKUP_TIME_T, &consultaNome);
    nomeFalhou = resultado == CURLE_COULDNT_RESOLVE_HOST ||
                 (resultado == CURLE_OPERATION_TIMEDOUT && consultaNome == 0);
    return false;
}

bool ConexaoAquecida::aberta(Relogio::time_point ate) {
    {
        std::unique_lock<std::mutex> vez(trava_);
        if (!terminouSinal_.wait_until(vez, ate, [this] { return terminou_; })) return false;
    }
    if (abertura_.joinable()) abertura_.join();
    if (!conectada_) return false;
    // A connection the server closed (idle limit) reads as its end or an error; one still open
    // has nothing to read (TLS records after the handshake are taken in without data).
    char byte;
    size_t lidos = 0;
    if (curl_easy_recv(handles_->easy, &byte, 1, &lidos) != CURLE_AGAIN) {
        conectada_ = false;
        handles_.reset();
    }
    return conectada_;
}

std::optional<Resposta> ConexaoAquecida::trocar(const Requisicao& requisicao) {
    reutilizavel_ = false;
    const bool comPrazo = requisicao.prazo != Relogio::time_point{};
    if (!conectada_ || !handles_) return std::nullopt;
    if (comPrazo && Relogio::now() >= requisicao.prazo) throw prazoEsgotado(false, false);
    const std::string texto = textoRequisicao(requisicao);
    CURL* c = handles_->easy;
    curl_socket_t s = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD)
        return std::nullopt;
    // Used once more only if this exchange ends cleanly with the server's leave.
    conectada_ = false;

    std::size_t enviados = 0;
    while (enviados < texto.size()) {
        size_t n = 0;
        const CURLcode r = curl_easy_send(c, texto.data() + enviados, texto.size() - enviados, &n);
        if (r == CURLE_OK) {
            enviados += n;
            continue;
        }
        if (r != CURLE_AGAIN) return std::nullopt;
        if (comPrazo && Relogio::now() >= requisicao.prazo) throw prazoEsgotado(true, true);
        esperar(s, POLLOUT, requisicao.prazo, comPrazo);
    }

    Leitura leitura;
    leitura.limite = requisicao.tamanhoMaximoResposta;
    http_parser parser;
    http_parser_init(&parser, HTTP_RESPONSE);
    parser.data = &leitura;
    http_parser_settings regras;
    http_parser_settings_init(&regras);
    regras.on_headers_complete = aoFimCabecalhos;
    regras.on_body = aoCorpo;
    regras.on_message_complete = aoFimMensagem;

    bool recebeuAlgo = false;
    bool fimDaConexao = false;
    bool sobra = false;
    auto ultimaAtividade = Relogio::now();
    char bloco[16384];
    while (!leitura.completa) {
        pedirAckRapido(s);
        size_t n = 0;
        const CURLcode r = curl_easy_recv(c, bloco, sizeof bloco, &n);
        if (r == CURLE_AGAIN) {
            const auto agora = Relogio::now();
            if (comPrazo && agora >= requisicao.prazo) throw prazoEsgotado(true, true);
            if (requisicao.limiteLeituraMs > 0 &&
                agora - ultimaAtividade > std::chrono::milliseconds(requisicao.limiteLeituraMs))
                throw leituraEsgotada(requisicao.limiteLeituraMs);
            esperar(s, POLLIN, requisicao.prazo, comPrazo);
            continue;
        }
        // Closed, or broken, before the server said anything: it answered nothing.
        if (!recebeuAlgo && (r != CURLE_OK || n == 0)) return std::nullopt;
        if (r != CURLE_OK)
            throw ErroTransporte(
                std::string("Falha ao receber a resposta do servidor: ") + curl_easy_strerror(r),
                false);
        recebeuAlgo = true;
        ultimaAtividade = Relogio::now();
        fimDaConexao = n == 0;  // a reply without a length ends with the connection
        const std::size_t lidosAqui = http_parser_execute(&parser, &regras, bloco, n);
        // Bytes after the reply were never asked for: the connection is not used again.
        if (leitura.completa && lidosAqui < n) sobra = true;
        const auto erro = HTTP_PARSER_ERRNO(&parser);
        if (leitura.excedeu) throw respostaGrande(requisicao.tamanhoMaximoResposta);
        if (erro != HPE_OK && erro != HPE_PAUSED)
            throw ErroTransporte(
                std::string("Resposta HTTP inválida do servidor: ") + http_errno_description(erro),
                false);
        if (fimDaConexao && !leitura.completa)
            throw ErroTransporte("O servidor fechou a conexão antes do fim da resposta", false);
    }
    reutilizavel_ = conectada_ = !fimDaConexao && !sobra && http_should_keep_alive(&parser) != 0;

    Resposta resposta;
    resposta.status = leitura.status;
    resposta.corpo = std::move(leitura.corpo);
    resposta.aviso = aviso_;
    return resposta;
}

// ---- One parked connection per server -------------------------------------------------------

namespace {

class Aquecidas {
  public:
    void aquecer(const Requisicao& modelo) {
        const std::string chave = origem(modelo);
        if (chave.empty()) return;
        std::unique_ptr<ConexaoAquecida> velha;  // closed after the lock is given back
        std::lock_guard<std::mutex> vez(trava_);
        auto& conexao = porOrigem_[chave];
        if (conexao && (!conexao->terminou() || conexao->aberta(Relogio::now()))) return;
        velha = std::move(conexao);
        conexao = std::make_unique<ConexaoAquecida>(modelo);
    }

    std::optional<Resposta> trocar(const Requisicao& requisicao) {
        std::unique_ptr<ConexaoAquecida> conexao;
        std::string chave;
        {
            std::lock_guard<std::mutex> vez(trava_);
            if (porOrigem_.empty()) return std::nullopt;
            chave = origem(requisicao);
            const auto achada = porOrigem_.find(chave);
            if (achada == porOrigem_.end() || !achada->second) return std::nullopt;
            // Taken out while in use: a request of another thread goes its own way meanwhile.
            conexao = std::move(achada->second);
            porOrigem_.erase(achada);
        }
        // One still opening is waited for (its connect limit bounds it) rather than opening
        // another beside it; the request's deadline bounds the wait too.
        const bool comPrazo = requisicao.prazo != Relogio::time_point{};
        if (!conexao->aberta(comPrazo ? requisicao.prazo : Relogio::now() + kEsperaSemPrazo))
            return std::nullopt;
        auto resposta = conexao->trocar(requisicao);
        if (resposta && conexao->reutilizavel()) {
            std::lock_guard<std::mutex> vez(trava_);
            auto& lugar = porOrigem_[chave];
            if (!lugar) lugar = std::move(conexao);
        }
        return resposta;
    }

    void fechar() {
        std::map<std::string, std::unique_ptr<ConexaoAquecida>> fechadas;
        std::lock_guard<std::mutex> vez(trava_);
        fechadas.swap(porOrigem_);
    }

  private:
    std::mutex trava_;
    std::map<std::string, std::unique_ptr<ConexaoAquecida>> porOrigem_;
};

Aquecidas& aquecidas() {
    // Set up after libcurl and the TLS library, so closed (and its threads stopped) before them
    // at process end.
    iniciarCurl();
    static Aquecidas unico;
    return unico;
}

}  // namespace

void aquecerConexao(const Requisicao& modelo) {
    aquecidas().aquecer(modelo);
}

std::optional<Resposta> trocarEmConexaoAquecida(const Requisicao& requisicao) {
    return aquecidas().trocar(requisicao);
}

void fecharConexoesAquecidas() {
    aquecidas().fechar();
}

}  // namespace zanto::http
