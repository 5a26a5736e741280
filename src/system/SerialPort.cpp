#include "system/SerialPort.h"

#include <sys/file.h>

#include <QSerialPort>
#include <QSerialPortInfo>

namespace zanto {

namespace {

QSerialPort::Parity paridadeQt(ParidadeSerial p) {
    switch (p) {
        case ParidadeSerial::Nenhuma:
            return QSerialPort::NoParity;
        case ParidadeSerial::Impar:
            return QSerialPort::OddParity;
        case ParidadeSerial::Par:
            return QSerialPort::EvenParity;
        case ParidadeSerial::Marca:
            return QSerialPort::MarkParity;
        case ParidadeSerial::Espaco:
            return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits bitsParadaQt(BitsParadaSerial b) {
    switch (b) {
        case BitsParadaSerial::Um:
            return QSerialPort::OneStop;
        case BitsParadaSerial::UmEMeio:
            return QSerialPort::OneAndHalfStop;
        case BitsParadaSerial::Dois:
            return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl fluxoQt(FluxoSerial f) {
    switch (f) {
        case FluxoSerial::Nenhum:
            return QSerialPort::NoFlowControl;
        case FluxoSerial::Hardware:
            return QSerialPort::HardwareControl;
        case FluxoSerial::Software:
            return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

QSerialPort::DataBits bitsDadosQt(int bits) {
    switch (bits) {
        case 5:
            return QSerialPort::Data5;
        case 6:
            return QSerialPort::Data6;
        case 7:
            return QSerialPort::Data7;
        default:
            return QSerialPort::Data8;
    }
}

// Opens the device with the settings; on top of QSerialPort's own lock file, an flock on the
// descriptor keeps a second opening out even under another name of the same device (a symlink)
// or for a privileged process, which the terminal's exclusive mode does not stop.
bool abrirExclusivo(QSerialPort& porta, const std::string& dispositivo,
                    const ParametrosSerial& parametros, std::string& erro) {
    if (dispositivo.empty()) {
        erro = "nenhum dispositivo";
        return false;
    }
    porta.setPortName(QString::fromStdString(dispositivo));
    porta.setBaudRate(parametros.taxa);
    porta.setDataBits(bitsDadosQt(parametros.bitsDados));
    porta.setStopBits(bitsParadaQt(parametros.bitsParada));
    porta.setParity(paridadeQt(parametros.paridade));
    porta.setFlowControl(fluxoQt(parametros.fluxo));
    if (!porta.open(QIODevice::ReadWrite)) {
        erro = porta.errorString().toStdString();
        if (porta.error() == QSerialPort::PermissionError ||
            porta.error() == QSerialPort::OpenError)
            erro = "dispositivo em uso ou sem permissão: " + erro;
        return false;
    }
    if (::flock(static_cast<int>(porta.handle()), LOCK_EX | LOCK_NB) != 0) {
        porta.close();
        erro = "dispositivo em uso";
        return false;
    }
    // Lines a pseudo-terminal lacks simply stay as they are.
    porta.setDataTerminalReady(false);
    if (parametros.fluxo != FluxoSerial::Hardware) porta.setRequestToSend(false);
    porta.clearError();
    erro.clear();
    return true;
}

}  // namespace

struct SerialPort::Impl {
    QSerialPort porta;
    std::string erro;
    bool perdida = false;  // loss seen, close pending
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);  // expires with the port
};

SerialPort::SerialPort() : d_(std::make_unique<Impl>()) {
    QObject::connect(&d_->porta, &QSerialPort::readyRead, &d_->porta, [this] {
        // Bytes that arrive while the handler runs (it may run event loops) are buffered without
        // a new readyRead: keep delivering until the buffer is empty, or they would wait for
        // the next packet.
        for (;;) {
            const QByteArray dados = d_->porta.readAll();
            if (dados.isEmpty() || !aoReceber || d_->perdida) return;
            const std::weak_ptr<bool> vivo = d_->vivo;
            const auto receptor = aoReceber;
            receptor(std::string_view(dados.constData(), static_cast<std::size_t>(dados.size())));
            // The handler may close or even destroy this port.
            if (vivo.expired() || !d_->porta.isOpen()) return;
        }
    });
    QObject::connect(&d_->porta, &QSerialPort::errorOccurred, &d_->porta,
                     [this](QSerialPort::SerialPortError e) {
                         // A vanished device reports a failed read on every turn of the event loop.
                         // The first one schedules the close (closing inside QSerialPort's own
                         // notification is not safe); the rest are ignored until then.
                         if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError) return;
                         if (d_->perdida || !d_->porta.isOpen()) return;
                         d_->perdida = true;
                         d_->erro = d_->porta.errorString().toStdString();
                         QMetaObject::invokeMethod(
                             &d_->porta,
                             [this] {
                                 if (!d_->perdida)
                                     return;  // closed or reopened by the owner meanwhile
                                 d_->porta.close();
                                 d_->perdida = false;
                                 // Copies: the handler may destroy this port.
                                 const auto receptor = aoPerder;
                                 const std::string erro = d_->erro;
                                 if (receptor) receptor(erro);
                             },
                             Qt::QueuedConnection);
                     });
}

SerialPort::~SerialPort() {
    aoReceber = nullptr;
    aoPerder = nullptr;
    fechar();
}

bool SerialPort::abrir(const std::string& dispositivo, const ParametrosSerial& parametros) {
    fechar();
    return abrirExclusivo(d_->porta, dispositivo, parametros, d_->erro);
}

void SerialPort::fechar() {
    d_->perdida = false;
    if (d_->porta.isOpen()) d_->porta.close();
}

bool SerialPort::aberta() const {
    return d_->porta.isOpen() && !d_->perdida;
}

void SerialPort::limparBuffers() {
    if (!d_->porta.isOpen()) return;
    d_->porta.clear(QSerialPort::AllDirections);
    // Bytes Qt already buffered count as received.
    d_->porta.readAll();
}

bool SerialPort::escrever(std::string_view bytes) {
    if (!aberta()) return false;
    const qint64 n = d_->porta.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return n == static_cast<qint64>(bytes.size()) && d_->porta.flush();
}

const std::string& SerialPort::erro() const {
    return d_->erro;
}

bool SerialPort::disponivel(const std::string& dispositivo) {
    QSerialPort porta;
    std::string erro;
    if (!abrirExclusivo(porta, dispositivo, ParametrosSerial{}, erro)) return false;
    porta.close();
    return true;
}

std::vector<std::string> SerialPort::dispositivosDoSistema() {
    std::vector<std::string> nomes;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        nomes.push_back(info.systemLocation().toStdString());
    return nomes;
}

}  // namespace zanto
