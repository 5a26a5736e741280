#include "host/Library.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "dialogs/Application.h"
#include "dialogs/TF_PesquisaGlobal7.h"
#include "dialogs/TF_PesquisaGlobal7Report.h"
#include "host/ConnectionText.h"
#include "screen/TF_PontoControleRastreabilidade1.h"
#include "system/Http.h"
#include "system/InstallationSettings.h"
#include "system/ServerName.h"
#include "system/TextCodec.h"

namespace zanto {

namespace {

// The two search dialogs need a user-interface application: they are created at load when the
// host already runs one, otherwise by DBSyncXE right after the library creates its own.
void criarDialogosPesquisa() {
    if (F_PesquisaGlobal7 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QWidget* dono = aplicacao::janelaPrincipal();
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(dono);
    F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(dono);
}

void liberarDialogosPesquisa() {
    TF_PesquisaGlobal7* simples = F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete simples;
    TF_PesquisaGlobal7Report* multipla = F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
    delete multipla;
}

}  // namespace

Library& Library::instancia() {
    static Library biblioteca;
    return biblioteca;
}

void Library::iniciar() {
    if (Global_Library) return;
    Global_Library = new TGlobal_Library();
    criarDialogosPesquisa();
    estado_ = Estado::Carregada;
}

void Library::exigirConectada(const char* operacao) const {
    if (estado_ == Estado::Finalizada)
        throw std::runtime_error(std::string(operacao) +
                                 ": a biblioteca foi finalizada (LibExit).");
    // Connected once: a connection lost since then is made again by the next statement (or
    // reported as lost), not blamed on the host.
    if (estado_ != Estado::Conectada || !Global_Library)
        throw std::runtime_error(std::string(operacao) +
                                 ": não há conexão com o banco de dados; chame DBSyncXE primeiro.");
}

void Library::DBSyncXE(std::string_view textoConexaoAnsi) {
    if (estado_ == Estado::Finalizada)
        throw std::runtime_error("DBSyncXE: a biblioteca foi finalizada (LibExit).");
    aplicacao::janelaPrincipal();
    criarDialogosPesquisa();

    recarregarConfiguracaoInstalacao();
    const ConnectionText texto(
        ansiParaUtf8(textoConexaoAnsi, configuracaoInstalacao().paginaCodigoAnsi));
    const std::string servidor = texto.valor("SERVER NAME");
    const std::string usuario = texto.valor("USER NAME");
    const std::string senha = texto.valor("PASSWORD");
    // Missing values are never filled in from anywhere else: refuse before connecting.
    for (const auto& [nome, valor] :
         {std::pair{"SERVER NAME", &servidor}, {"USER NAME", &usuario}, {"PASSWORD", &senha}})
        if (valor->empty())
            throw std::runtime_error(std::string("DBSyncXE: o texto de conexão não traz \"") +
                                     nome + "\".");

    ConnectionParams params = lerNomeServidor(servidor);
    params.user = usuario;
    params.password = senha;
    Global_Library->DBXConnection.close();
    estado_ = Estado::Carregada;
    Global_Library->definirParametros(std::move(params), texto.valor("DEFAULT COMPANY"));
    Global_Library->conectar();
    estado_ = Estado::Conectada;
}

void Library::SetEmpresa(double empresa) {
    exigirConectada("SetEmpresa");
    Global_Library->SetEmpresa(empresa);
}

void Library::Ex_F_PontoControleRastreabilidade1(bool modal) {
    exigirConectada("Ex_F_PontoControleRastreabilidade1");
    auto* tela = new TF_PontoControleRastreabilidade1(aplicacao::janelaPrincipal());
    ExibirTela(tela, modal);
}

bool relogiosDivergentes(DateTime servidor, DateTime local) {
    using namespace std::chrono;
    return servidor - hours(3) > local || servidor + hours(3) < local;
}

void Library::ExibirTela(TF_PontoControleRastreabilidade1* tela, bool modal) {
    if (!modal) {
        tela->show();
        return;
    }
    std::unique_ptr<TF_PontoControleRastreabilidade1> dono(tela);
    const DateTime servidor = DataHoraServidor();
    if (relogiosDivergentes(servidor, relogioLocal())) {
        QMessageBox::warning(aplicacao::janelaPrincipal(), QString(),
                             QString::fromUtf8(kAvisoRelogio), QMessageBox::Ok);
        return;
    }
    tela->exec();
}

void Library::LibExit() {
    if (estado_ == Estado::Finalizada) return;
    liberarDialogosPesquisa();
    // Non-modal screens read through the data context: close them before it goes.
    aplicacao::finalizar();
    TGlobal_Library* contexto = Global_Library;
    Global_Library = nullptr;
    delete contexto;
    // The platform connections kept for reuse go with the library.
    http::liberarConexoes();
    estado_ = Estado::Finalizada;
}

}  // namespace zanto
