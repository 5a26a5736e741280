/*
 * Lets the user edit a serial port's name and line settings in a modal dialog. The constructor
 * fills the combo boxes and preselects the values it is given; the getters then read the choices
 * back out of the combo boxes, so these hold the state while the dialog is open. The choices with
 * fixed options carry their numeric or enum value as item data, which is what travels in and out,
 * while port and speed are read as text. editarConfiguracaoPorta ties it together and writes to
 * the caller's variables after an accepted dialog.
 */
#include "screen/TF_ConfiguracaoPortaSerial.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QMessageBox>
#include <QVBoxLayout>

#include "devices/ConfiguracaoSerial.h"

namespace zanto {

namespace {

// Selects by item data, not by label. findData gives -1 for a value that is not listed, and the
// combo box then stays on its first item, which is what parametros() will return.
void selecionarDado(QComboBox* combo, int dado) {
    const int i = combo->findData(dado);
    if (i >= 0) combo->setCurrentIndex(i);
}

int dadoAtual(const QComboBox* combo) {
    return combo->currentData().toInt();
}

}  // namespace

TF_ConfiguracaoPortaSerial::TF_ConfiguracaoPortaSerial(QWidget* pai, const std::string& porta,
                                                       const ParametrosSerial& p)
    : QDialog(pai), original_(p) {
    setWindowTitle(QString::fromUtf8("Configuração da Porta Serial"));
    auto* formulario = new QFormLayout;

    cbPorta = new QComboBox(this);
    cbPorta->setEditable(true);
    // The devices found on the system come before the fixed names COM1 to COM8, and since the box
    // is editable a name in neither group can still be typed.
    for (const std::string& nome : SerialPort::dispositivosDoSistema())
        cbPorta->addItem(QString::fromStdString(nome));
    for (int n = 1; n <= 8; ++n) cbPorta->addItem(QStringLiteral("COM%1").arg(n));
    // Set as text after the list is filled, because adding the first item to an empty combo box
    // makes it current. The given port thus shows even when it is not listed.
    cbPorta->setEditText(QString::fromStdString(porta));
    formulario->addRow(QStringLiteral("Porta:"), cbPorta);

    cbTaxa = new QComboBox(this);
    cbTaxa->setEditable(true);
    // The validator limits typing to 1 to 4000000, but an unfinished entry such as an empty field
    // can still be there when the value is read, so parametros() checks it again.
    cbTaxa->setValidator(new QIntValidator(1, 4000000, cbTaxa));
    for (const int taxa : taxasPadrao()) cbTaxa->addItem(QString::number(taxa));
    cbTaxa->setEditText(QString::number(p.taxa));
    formulario->addRow(QStringLiteral("Velocidade (bps):"), cbTaxa);

    cbBitsDados = new QComboBox(this);
    for (int bits = 5; bits <= 8; ++bits) cbBitsDados->addItem(QString::number(bits), bits);
    selecionarDado(cbBitsDados, p.bitsDados);
    formulario->addRow(QStringLiteral("Bits de dados:"), cbBitsDados);

    cbBitsParada = new QComboBox(this);
    // Each label is tied to its enum value as an int, and parametros() casts it back, so labels
    // and item order can change without altering the result.
    cbBitsParada->addItem(QStringLiteral("1"), int(BitsParadaSerial::Um));
    cbBitsParada->addItem(QStringLiteral("1.5"), int(BitsParadaSerial::UmEMeio));
    cbBitsParada->addItem(QStringLiteral("2"), int(BitsParadaSerial::Dois));
    selecionarDado(cbBitsParada, int(p.bitsParada));
    formulario->addRow(QStringLiteral("Bits de parada:"), cbBitsParada);

    cbParidade = new QComboBox(this);
    cbParidade->addItem(QStringLiteral("Nenhuma"), int(ParidadeSerial::Nenhuma));
    cbParidade->addItem(QStringLiteral("Ímpar"), int(ParidadeSerial::Impar));
    cbParidade->addItem(QStringLiteral("Par"), int(ParidadeSerial::Par));
    cbParidade->addItem(QStringLiteral("Marca"), int(ParidadeSerial::Marca));
    cbParidade->addItem(QStringLiteral("Espaço"), int(ParidadeSerial::Espaco));
    selecionarDado(cbParidade, int(p.paridade));
    formulario->addRow(QStringLiteral("Paridade:"), cbParidade);

    cbFluxo = new QComboBox(this);
    cbFluxo->addItem(QStringLiteral("Nenhum"), int(FluxoSerial::Nenhum));
    cbFluxo->addItem(QStringLiteral("Hardware (RTS/CTS)"), int(FluxoSerial::Hardware));
    cbFluxo->addItem(QStringLiteral("Software (XON/XOFF)"), int(FluxoSerial::Software));
    selecionarDado(cbFluxo, int(p.fluxo));
    formulario->addRow(QStringLiteral("Controle de fluxo:"), cbFluxo);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formulario);
    layout->addWidget(botoes);
}

std::string TF_ConfiguracaoPortaSerial::porta() const {
    return cbPorta->currentText().trimmed().toStdString();
}

ParametrosSerial TF_ConfiguracaoPortaSerial::parametros() const {
    // Starting from the settings passed in keeps the old speed when the text is unusable: with
    // 9600 given, an empty field or "0" returns 9600, while "19200" replaces it.
    ParametrosSerial p = original_;
    bool ok = false;
    const int taxa = cbTaxa->currentText().trimmed().toInt(&ok);
    if (ok && taxa > 0) p.taxa = taxa;
    p.bitsDados = dadoAtual(cbBitsDados);
    p.bitsParada = static_cast<BitsParadaSerial>(dadoAtual(cbBitsParada));
    p.paridade = static_cast<ParidadeSerial>(dadoAtual(cbParidade));
    p.fluxo = static_cast<FluxoSerial>(dadoAtual(cbFluxo));
    return p;
}

void avisoPadrao(const std::string& texto) {
    QMessageBox::warning(QApplication::activeWindow(), QString::fromUtf8(".:: Advertência ::."),
                         QString::fromStdString(texto));
}

bool editarConfiguracaoPorta(QWidget* pai, std::string& porta, ParametrosSerial& parametros) {
    TF_ConfiguracaoPortaSerial dialogo(pai, porta, parametros);
    // On cancel both references keep their old values, so the caller can go on using them whatever
    // the result.
    if (dialogo.exec() != QDialog::Accepted) return false;
    porta = dialogo.porta();
    parametros = dialogo.parametros();
    return true;
}

}  // namespace zanto
