#pragma once

namespace zanto {

// The steps of the screen's dialogue that the registration rules call: the screen's controller
// provides them.
class PassosDialogo {
  public:
    virtual void AcionarAtalho() = 0;
    virtual void DestacarAtalhos() = 0;
    virtual void AtualizarConfirmacao() = 0;
    virtual void CalcularSequenciaAbate() = 0;
    virtual void AtualizarSequenciasGeradas() = 0;
    virtual bool VerificarTagRFIDLote() = 0;
    virtual void LimparIdentificadorRFID() = 0;
    // Whether the traceability platform integration is configured at this screen.
    virtual bool integracaoPlataformaConfigurada() = 0;
    // The labels printed after the commit.
    virtual void EmitirEtiquetaIdentificacao() = 0;
    virtual void EmitirEtiquetaCouro() = 0;

  protected:
    ~PassosDialogo() = default;
};

}  // namespace zanto
