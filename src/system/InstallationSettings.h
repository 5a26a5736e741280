#pragma once

#include <map>
#include <stdexcept>
#include <string>

namespace zanto {

// Settings of one installation of the library, read from one INI-style file
// (default /etc/zanto-checkpoint/checkpoint.ini, or the file named by ZANTO_SETTINGS), each key
// overridable by an environment variable. Nothing here is ever logged: the role password is a
// secret.
//
//   [database]  role_password        ZANTO_ROLE_PASSWORD
//               role_password_file   (a file whose first line is the role password, read when
//                                     role_password and ZANTO_ROLE_PASSWORD are empty)
//               ca_file              ZANTO_DB_CA_FILE      (the database servers' CA, PEM: TLS
//                                                          with each server's name verified)
//   [sound]     notice_file          ZANTO_SOUND_FILE
//   [paths]     work_folder          ZANTO_WORK_FOLDER     (default: temp folder + "CORVANTA/")
//   [text]      ansi_codepage        ZANTO_ANSI_CODEPAGE   (default: WINDOWS-1252)
//   [platform]  ca_file              ZANTO_CA_FILE         (trusted certificates, PEM)
//   [serial]    COMn = device        ZANTO_SERIAL_PORTS    ("COM1=/dev/ttyUSB0;COM2=...")
//   [printers]  LPTn/COMn/PRN = dev  ZANTO_PRINTER_PORTS   (same form)
//   [database.NAME] server, user, password: a named database profile (integration classes)

// A database reached by name: SERVER NAME text ("[host[:port]/]database"), login and password.
struct PerfilBanco {
    std::string servidor;
    std::string usuario;
    std::string senha;
};

struct InstallationSettings {
    std::string arquivo;  // the file read, empty when none exists
    std::string senhaPapel;
    std::string arquivoSenhaPapel;
    std::string arquivoSom;
    std::string pastaTrabalho;
    std::string paginaCodigoAnsi = "WINDOWS-1252";
    std::string certificadosConfiaveis;
    std::string certificadosBanco;
    std::map<std::string, std::string> portasSeriais;     // upper-case name -> device
    std::map<std::string, std::string> portasImpressoras;  // upper-case name -> device
    std::map<std::string, PerfilBanco> bancosNomeados;     // upper-case name -> profile

    // Serial device for a port name: a path starting with "/" stays as it is; "COMn" maps
    // through [serial], by default to /dev/ttyS{n-1}; other names are returned upper-cased.
    std::string dispositivoSerial(const std::string& nome) const;
};

// A settings file (or the role password or database CA file) cannot be read; arquivo names it.
class ArquivoIlegivel : public std::runtime_error {
  public:
    ArquivoIlegivel(const std::string& texto, std::string caminho)
        : std::runtime_error(texto), arquivo(std::move(caminho)) {}
    std::string arquivo;
};

// Reads the settings file and the environment; throws std::runtime_error with the file and line
// of a malformed entry, when an existing file cannot be read (ArquivoIlegivel, the database CA
// file too), or when the database CA file holds no PEM certificate.
InstallationSettings lerConfiguracaoInstalacao();

// The settings of this process, read on first use; recarregar() reads them again.
const InstallationSettings& configuracaoInstalacao();
void recarregarConfiguracaoInstalacao();

}  // namespace zanto
