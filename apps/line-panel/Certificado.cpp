#include "Certificado.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace painel {

namespace {

template <typename T, void (*Liberar)(T*)>
struct Liberador {
    void operator()(T* p) const { Liberar(p); }
};
using Chave = std::unique_ptr<EVP_PKEY, Liberador<EVP_PKEY, EVP_PKEY_free>>;
using Certificado = std::unique_ptr<X509, Liberador<X509, X509_free>>;

void exigir(bool ok, const char* passo) {
    if (!ok) throw std::runtime_error(std::string("certificado autoassinado: falhou ") + passo);
}

void acrescentarExtensao(X509* cert, int nid, const std::string& valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor.c_str());
    exigir(ext != nullptr, "extensão");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

void gravar(const std::string& caminho, mode_t modo, bool chave, EVP_PKEY* k, X509* c) {
    const mode_t antes = umask(modo == 0600 ? 077 : 022);
    FILE* f = std::fopen(caminho.c_str(), "w");
    umask(antes);
    exigir(f != nullptr, ("gravar " + caminho).c_str());
    const int ok = chave ? PEM_write_PrivateKey(f, k, nullptr, nullptr, 0, nullptr, nullptr)
                         : PEM_write_X509(f, c);
    std::fclose(f);
    chmod(caminho.c_str(), modo);
    exigir(ok == 1, ("gravar " + caminho).c_str());
}

}  // namespace

void gerarCertificado(const std::string& caminhoCertificado, const std::string& caminhoChave) {
    Chave chave(EVP_EC_gen("P-256"));
    exigir(chave != nullptr, "gerar a chave");
    Certificado cert(X509_new());
    X509_set_version(cert.get(), 2);
    unsigned char serie[16];
    FILE* aleatorio = std::fopen("/dev/urandom", "rb");
    exigir(aleatorio && std::fread(serie, 1, sizeof serie, aleatorio) == sizeof serie, "série");
    std::fclose(aleatorio);
    serie[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serie, sizeof serie, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), chave.get());

    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    X509_NAME* nome = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Painel da linha"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(host), -1, -1, 0);
    X509_set_issuer_name(cert.get(), nome);
    acrescentarExtensao(cert.get(), NID_subject_alt_name,
                        std::string("DNS:") + host + ",DNS:localhost,IP:127.0.0.1");
    acrescentarExtensao(cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    acrescentarExtensao(cert.get(), NID_ext_key_usage, "serverAuth");
    exigir(X509_sign(cert.get(), chave.get(), EVP_sha256()) > 0, "assinar");

    gravar(caminhoChave, 0600, true, chave.get(), nullptr);
    gravar(caminhoCertificado, 0644, false, nullptr, cert.get());
}

}  // namespace painel
