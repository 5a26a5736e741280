#pragma once

#include <string>

namespace zanto {

class Connection;

// Login data and address of an outside API, read once at construction: the company's CNPJ
// (punctuation removed), the API user and password, and the base URL with host and port taken
// apart. Afterwards a plain value holder; it never talks to the network. The password is a
// secret: nothing here logs or shows it.
class TFMXAutenticacao {
  public:
    // Named-database form; fails with "Atenção! URL não informada na API ECOTRACE" when the
    // API's URL is blank.
    TFMXAutenticacao(const std::string& ADBNAME, int ACodigoEmpresa, const std::string& ANomeAPI,
                     int AIDAPI);
    // Connection form (the connection is not owned); any URL value is accepted.
    TFMXAutenticacao(Connection* ASQLConnection, int ACodigoEmpresa, const std::string& ANomeAPI,
                     int AIDAPI);

    const std::string& CNPJ() const { return FCNPJ; }
    const std::string& EMAIL() const { return FEMAIL; }
    const std::string& SENHA() const { return FSENHA; }
    const std::string& DBNAME() const { return FDBNAME; }
    const std::string& HOST() const { return FHOST; }
    const std::string& PORTA() const { return FPORTA; }
    const std::string& BASEURL() const { return FBASEURL; }
    Connection* SQLCONNECTION() const { return FSQLConnection; }
    bool IsDBX() const { return FIsDBX; }

    void setCNPJ(std::string valor) { FCNPJ = std::move(valor); }
    void setEMAIL(std::string valor) { FEMAIL = std::move(valor); }
    void setSENHA(std::string valor) { FSENHA = std::move(valor); }
    void setHOST(std::string valor) { FHOST = std::move(valor); }
    void setPORTA(std::string valor) { FPORTA = std::move(valor); }
    void setBASEURL(std::string valor) { FBASEURL = std::move(valor); }
    // A different name switches to named-database mode (connection cleared); reloads nothing.
    void setDBNAME(const std::string& valor);
    // A different connection switches to connection mode (name cleared); reloads nothing.
    void setSQLCONNECTION(Connection* valor);

  private:
    void carregar(int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI);

    std::string FEMAIL;
    std::string FSENHA;
    std::string FCNPJ;
    std::string FDBNAME;
    std::string FPORTA;
    std::string FHOST;
    std::string FBASEURL;
    Connection* FSQLConnection = nullptr;
    bool FIsDBX = false;
};

// The CNPJ as stored with every "/", "-" and "." removed (nothing else).
std::string limparCNPJ(const std::string& cgc);
// Host and port of a base URL: after the first "//" (or from the second character when there is
// none), up to and after the first ":"; the port text is cut to 10 characters.
void separarHostPorta(const std::string& url, std::string& host, std::string& porta);

}  // namespace zanto
