#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/Value.h"

// The printer graphics upload: the packages offered, the files of the chosen packages, their
// sending to a printer port and the upload log. The dialogs show these lists and messages.
namespace zanto {

// Keys of the list-parameter table used by the upload.
inline constexpr int kChaveLayoutsGRF = 99;  // layouts whose packages are offered
inline constexpr int kChavePacotesGRF = 1;   // packages chosen for sending

// The upload's port file: "PORT.INI" in the process's current folder, one line "[PORTA] " +
// port name, in the host's 8-bit code page, without a line end.
std::string caminhoArquivoPorta();
// The port named by the file; nothing when there is no file.
std::optional<std::string> LerPortaArquivo();
// Replaces the file with one naming the port.
void GravarPortaArquivo(const std::string& porta);

// The station name written in the upload log: the remote-desktop client name when usable (any
// length; not usable when it holds "?" or "ÿ"), else the computer name, upper case.
std::string escolherEstacaoGRF(std::optional<std::string> clientName, std::string computador);
std::string EstacaoTrabalhoGRF();

struct PacoteGRF {
    bool selecionado = false;
    Value id;  // ID_PACOTE_GRF
    std::string descricao;
};

struct LayoutGRF {
    Value id;  // ID_LAYOUT_EXP
    std::string descricao;
};

struct ArquivoGRF {
    bool selecionado = true;
    Value id;  // ID_ARQUIVOS_GRF
    std::string nome;
    std::string pacote;  // DESCRICAO_PACOTE
    std::string status;
};

// What "&Arquivos" leads to.
enum class ResultadoArquivos { SemPorta, SemArquivo, Pronto };

class CargaGRF {
  public:
    std::vector<PacoteGRF> pacotes;  // by ID_PACOTE_GRF
    std::vector<LayoutGRF> layouts;  // the layouts listed under key 99

    // Loads both lists and ticks the packages the listed layouts use.
    void carregar();
    void selecionarTodos();
    void desmarcarTodos();
    void inverterSelecao();

    // "&Arquivos": lists the ticked packages under key 1 and loads their files (all ticked);
    // `porta` gets the port of the port file.
    ResultadoArquivos prepararArquivos(std::string& porta, std::vector<ArquivoGRF>& arquivos);
    // Leaving the upload: the layouts' key is emptied.
    void sair();
};

// Ticks the packages in the walk over both id-ordered lists: a package equal (as text) to the
// current linked id is ticked and both lists move on; otherwise only the package list moves.
void marcarPacotesVinculados(std::vector<PacoteGRF>& pacotes, const std::vector<Value>& vinculados);

// "&Enviar": sends every ticked file, in order, to the port, logging each in `log` and in its
// status; a sent file is unticked and recorded in the upload log table. Never stops on a
// failing file. `erroPorta` shows the error box of a refused port.
class EnvioGRF {
  public:
    static constexpr const char* kStatusFalhou = "Falhou";
    static constexpr const char* kStatusEnviado = "Enviado com sucesso!";

    std::function<void(const std::string&)> erroPorta;

    // Number of failed files; nullopt when no file is ticked.
    std::optional<int> enviar(const std::string& porta, std::vector<ArquivoGRF>& arquivos,
                              std::vector<std::string>& log);

  private:
    // False when the file failed.
    bool enviarArquivo(const std::string& porta, ArquivoGRF& arquivo, std::vector<std::string>& log,
                       const std::string& estacao);
};

}  // namespace zanto
