#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Banco.h"

namespace painel {

// What the home page shows ("linha agora"), read in one pass.
struct LinhaAgora {
    Resultado porLinha;        // linha, cabecas
    Resultado porEstacao;      // estacao, cabecas, ultima (text), segundos (since the last)
    Resultado porHora;         // hora (0-23), cabecas
    long long ultimos60 = 0;   // head in the last 60 minutes
    Resultado lotes;           // id_lote_abate, numero_lote, nr_lote, sequencia, destino, cabecas, confirmados
    Resultado recusas;         // texto, vezes, ultima
    Resultado falhas;          // estacao, tipo, vezes, ultimo_texto, ultima
    Resultado saude;           // estacao, campo, estado, texto, momento
    long long ultimoEvento = 0;
    std::string agora;         // server time of the reading
    std::string erro;          // the database could not be read
};

// What a search key found.
struct Achados {
    std::string tipoChave;                 // how the key was read, for the answer's header
    std::vector<long long> registros;      // registrations, newest first
    std::vector<long long> lotes;          // lots (a lot key, a GTA's lot)
    std::string erro;                      // a clear reason when the key cannot be searched
};

// The whole story of one registration.
struct Historia {
    Resultado registro;       // one row: every field with the names of the coded values
    Resultado desclassificacoes;
    Resultado dia;            // the DIA and its GTA
    Resultado eventos;        // the station events of the registration
    Resultado integracao;     // integration log rows
};

struct Lote {
    Resultado cabecalho;      // one row
    Resultado animais;
};

// A search's answer as the page shows it: one animal's story, or a short list to choose from
// (a badge is reused every day), and the lots found.
struct Resposta {
    Achados achados;
    std::optional<Historia> historia;
    Resultado lista;          // id_registro_abate, data_abate, sequencia_abate, nr_lote, ...
    std::vector<Lote> lotes;
};

class Consultas {
  public:
    explicit Consultas(Banco& banco) : banco_(banco) {}

    LinhaAgora linhaAgora();
    long long ultimoEvento();
    // Changes whenever a station event or a registration is added: the highest ids of both.
    std::string marcaMudancas();
    Achados buscar(const std::string& chave);
    Resposta responder(const std::string& chave);
    // The list rows of these registrations, newest first.
    Resultado resumos(const std::vector<long long>& ids);
    std::optional<Historia> historia(long long idRegistro);
    std::optional<Lote> lote(long long idLote);

    // The longest key searched; anything longer finds nothing.
    static constexpr std::size_t kChaveMaxima = 100;
    // The most registrations a search lists (the newest).
    static constexpr std::size_t kMaximoListados = 200;

  private:
    Banco& banco_;
};

// True when the text is well-formed UTF-8 without control characters.
bool textoValido(const std::string& texto);

}  // namespace painel
