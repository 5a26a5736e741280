#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace zanto::http {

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

struct LiberaEasy {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaMulti {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

std::string textoTamanho(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

ErroTransporte respostaGrande(std::size_t limite) {
    return ErroTransporte("Resposta do servidor maior que " + textoTamanho(limite), false);
}

ErroTransporte prazoEsgotado(bool conectado, bool iniciada) {
    if (!iniciada)
        return ErroTransporte("Tempo total esgotado antes do início da requisição", false);
    return ErroTransporte(conectado ? "Tempo total esgotado: o servidor não concluiu a resposta "
                                      "no prazo"
                                    : "Tempo total esgotado: o servidor não aceitou a conexão "
                                      "no prazo",
                          !conectado);
}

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

Resposta executar(const Requisicao& requisicao) {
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
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_URL, requisicao.url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!requisicao.arquivoCertificados.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, requisicao.arquivoCertificados.c_str());
    if (requisicao.limiteConexaoMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, requisicao.limiteConexaoMs);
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

    if (prazoPassou) throw prazoEsgotado(t.conectado, true);
    if (leituraEsgotada)
        throw ErroTransporte("Read timed out: o servidor não respondeu em " +
                                 std::to_string(requisicao.limiteLeituraMs) + " ms",
                             false);
    if (!terminou) throw ErroTransporte("A requisição HTTP foi interrompida", false);
    if (t.excedeu || resultado == CURLE_FILESIZE_EXCEEDED)
        throw respostaGrande(requisicao.tamanhoMaximoResposta);
    if (resultado != CURLE_OK) falhar(resultado, erro, t.conectado);

    Resposta resposta;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
    resposta.corpo = std::move(t.corpo);
    return resposta;
}

void liberarConexoes() {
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
