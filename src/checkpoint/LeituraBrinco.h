#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "checkpoint/LoteSequencia.h"
#include "checkpoint/ParametrosEstacao.h"
#include "registration/RegistrationRules.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

// What reading an ear tag, a badge or a tag asks of the screen's dialogue; the controller
// gives them when it builds the part.
struct PassosLeituraBrinco {
    // Attends the field of operacaoTela.atalhoAcionado.
    std::function<void()> AcionarAtalho;
    // The same, after a pen record changed a value: the main message keeps its colour.
    std::function<void()> reentrarCampo;
    std::function<void()> DesativarCampos;
    std::function<void()> AtualizarConfirmacao;
    std::function<void()> LimparAnimal;
};

// The animal's identification as it is read: the ear tag (short numbers, the DIA lookup,
// duplicate checks, the pen-record corrections), the badge and the second reader's RFID tag.
class LeituraBrinco {
  public:
    LeituraBrinco(CheckpointState& t, CheckpointView& v, RegistrationRules& r,
                  const LoteSequencia& l, ParametrosEstacao& pe, PassosLeituraBrinco p)
        : tela(t), view(v), regras(r), lote(l), parametros(pe), passos(std::move(p)) {}
    LeituraBrinco(const LeituraBrinco&) = delete;
    LeituraBrinco& operator=(const LeituraBrinco&) = delete;

    // The identification a reading stands for; nullopt when an ambiguous short number makes the
    // operator type the whole ear tag (the reading is abandoned).
    std::optional<std::string> NormalizarBrinco(const std::string& leitura);
    // A reading for the field attended, the ear tag's (normalised) or the badge's; false when an
    // ambiguous short number abandons it.
    bool LerIdentificacao(const std::string& leitura);
    // An ear tag shown in its field and checked; where the badge is read at this checkpoint, the
    // badge (when still to read) or the sex is attended next.
    void LerBrincoNoCampo(const std::string& brinco);
    void LerBrinco(const std::string& brinco);
    void LerCracha(const std::string& cracha);
    void ProcessarLeituraRFID(const std::string& leitura);
    std::string NormalizarTagRFID(const std::string& leitura) const;
    // False when the RFID tag read is registered in the lot already: the screen has said so.
    bool VerificarTagRFIDLote();
    void LimparIdentificadorRFID();

  private:
    void lerDia(const std::string& brinco);
    void verificarCurral(const std::string& brinco);
    void aquecerPlataforma();
    std::optional<std::string> resolverNumeroCurto(const std::string& leitura);

    CheckpointState& tela;
    CheckpointView& view;
    RegistrationRules& regras;
    const LoteSequencia& lote;
    ParametrosEstacao& parametros;
    PassosLeituraBrinco passos;
};

}  // namespace zanto
