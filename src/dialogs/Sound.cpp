/*
 * Sounds the beep through a replaceable hook and plays sound files through QSoundEffect when Qt
 * Multimedia is compiled in. tocar() reports an immediate failure by returning false; an error
 * found while loading arrives later through falhou().
 */
#include "dialogs/Sound.h"

#include <QApplication>
#include <QFileInfo>
#include <utility>

#ifdef ZANTO_COM_QT_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#endif

namespace zanto::som {

namespace {
FuncaoBipe& ganchoBipe() {
    // Built on first use, so a hook can be installed even during static initialisation.
    static FuncaoBipe gancho;
    return gancho;
}
}  // namespace

void bipar() {
    if (ganchoBipe())
        ganchoBipe()();
    else
        QApplication::beep();
}

FuncaoBipe definirBipe(FuncaoBipe bipe) {
    return std::exchange(ganchoBipe(), std::move(bipe));
}

struct TReprodutorSom::Dados {
#ifdef ZANTO_COM_QT_MULTIMEDIA
    QSoundEffect* efeito = nullptr;
#endif
};

TReprodutorSom::TReprodutorSom(QObject* dono) : QObject(dono), d(new Dados) {}

TReprodutorSom::~TReprodutorSom() {
    // Frees the Dados alone; the effect is a child of this object and QObject deletes it.
    delete d;
}

bool TReprodutorSom::tocar(const QString& arquivo) {
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) return false;
#ifdef ZANTO_COM_QT_MULTIMEDIA
    if (QMediaDevices::audioOutputs().isEmpty()) return false;
    // Deleting the previous effect cuts off its sound.
    delete d->efeito;
    d->efeito = new QSoundEffect(this);
    // Connected before setSource, so that an error raised while loading is not missed.
    connect(d->efeito, &QSoundEffect::statusChanged, this, [this] {
        if (d->efeito && d->efeito->status() == QSoundEffect::Error) emit falhou();
    });
    d->efeito->setSource(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
    d->efeito->play();
    return true;
#else
    return false;
#endif
}

}  // namespace zanto::som
