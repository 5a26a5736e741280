// Ear-tag, badge and RFID validation: short numbers, the DIA lookup, duplicate checks and the
// pen-record corrections.
#include <algorithm>
#include <cctype>

#include "checkpoint/LeituraBrinco.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "registration/BrincoLido.h"
#include "system/Text.h"

namespace zanto {

namespace {

// SQL condition appended after a trailing AND in the three queries of resolverNumeroCurto, each of
// which must therefore call the dia table D. It looks at registrations of every date and lot, so
// an animal slaughtered once is no longer a candidate for a short number.
constexpr const char* kNaoRegistrado =
    "NOT EXISTS (SELECT 1 FROM zanto_pec.registro_abate R WHERE R.ID_DIA = D.ID_DIA)";

// The longest ear tag or badge a registration holds (NUMERO_BRINCO and CRACHA).
constexpr std::size_t kTamanhoIdentificacao = 30;

// The limit in the text comes from the constant the checks use, so changing the constant changes
// both together.
std::string textoLeituraLonga(const char* oQue) {
    return std::string(oQue) + " INVÁLIDO! Mais de " + std::to_string(kTamanhoIdentificacao) +
           " caracteres.";
}

constexpr const char* kMensagemAmbiguo =
    "Operação não permitida! \nIdentificado mais de um brinco com o número informado.\n"
    "Informe o brinco inteiro.";

}  // namespace

// Looks for the short number in up to three steps: unregistered DIAs of any date, then those of
// the screen's slaughter date and company, then those of the lot's pens. Only the first step can
// answer nullopt. When neither of the first two finds a row, the reading comes back unchanged and
// is not treated as an error.
std::optional<std::string> LeituraBrinco::resolverNumeroCurto(const std::string& leitura) {
    // Unregistered DIAs of any date with this short number, latest slaughter date first.
    Query q14(conexaoPrincipal(), std::string(R"(
        SELECT D.NUMERO_DIA, OC.DATA_ABATE,
               COUNT(*) OVER (PARTITION BY OC.DATA_ABATE) AS QTDE_DATA
          FROM zanto_pec.dia D
          JOIN zanto_pec.gta G ON G.ID_GTA = D.ID_GTA
          JOIN zanto_pec.recebimento_gado RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
          JOIN zanto_pec.ordem_compra_gado OC
            ON OC.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO
         WHERE zanto_pec.numero_curto_dia(D.NUMERO_DIA) = :SISBOV
           AND )") + kNaoRegistrado + R"(
         ORDER BY OC.DATA_ABATE DESC NULLS LAST)");
    q14.bind("SISBOV", leitura);
    ResultSet r14 = q14.abrir();
    if (!r14.vazio()) {
        // QTDE_DATA counts the rows that share the first row's slaughter date, not all the rows.
        // With one match on 10 May and two on 3 May the count is 1 and the 10 May number is taken;
        // with two on 10 May the reading is refused. NULLS LAST lets an order without a date be
        // chosen only when no dated one matches.
        if (r14.campo("QTDE_DATA").toDouble() > 1) {
            view.notificar(kMensagemAmbiguo, 15, false);
            return std::nullopt;
        }
        return r14.campo("NUMERO_DIA").toString();
    }
    // The slaughter date's purchase orders of the company.
    Query qData(conexaoPrincipal(), std::string(R"(
        SELECT D.NUMERO_DIA, COUNT(*) OVER () AS QUANTIDADE
          FROM zanto_pec.dia D
          JOIN zanto_pec.gta G ON G.ID_GTA = D.ID_GTA
          JOIN zanto_pec.recebimento_gado RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
          JOIN zanto_pec.ordem_compra_gado OC
            ON OC.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO
         WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV
           AND OC.DATA_ABATE = CAST(:DATA_ABATE AS timestamp) AND OC.CODIGO_EMPRESA = :EMPRESA
           AND )") + kNaoRegistrado);
    // This step compares characters 10 to 15 of the DIA number directly instead of calling
    // numero_curto_dia, so it can still match where the first step found nothing. QUANTIDADE
    // repeats the total on each row, so the first row gives both a candidate and whether the lot
    // has to decide.
    qData.bind("SISBOV", leitura)
        .bind("DATA_ABATE", Value(tela.dataAbate))
        .bind("EMPRESA", tela.Parametros.defaultCompany);
    ResultSet rData = qData.abrir();
    // The six characters can still be useful as they are: lerDia also compares characters 10 to
    // 15. A DIA already registered is excluded from the queries here, but is found there if it
    // belongs to the lot, and LerBrinco can then report it as already read.
    if (rData.vazio()) return leitura;
    std::string resultado = rData.campo("NUMERO_DIA").toString();
    if (rData.campo("QUANTIDADE").toDouble() > 1) {
        // Several on that date: prefer the one whose reception is in the lot's pens.
        Query qLote(conexaoPrincipal(), std::string(R"(
            SELECT D.NUMERO_DIA
              FROM zanto_pec.dia D
              JOIN zanto_pec.gta G ON G.ID_GTA = D.ID_GTA
             WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV
               AND EXISTS (SELECT 1 FROM zanto_pec.item_recebimento_gado IR
                             JOIN zanto_pec.lote_abate_curral LC
                               ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO
                            WHERE IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
                              AND LC.ID_LOTE_ABATE = :LOTE)
               AND )") + kNaoRegistrado);
        qLote.bind("SISBOV", leitura).bind("LOTE", tela.RegistroAbate.idLoteAbate);
        ResultSet rLote = qLote.abrir();
        // When no candidate is in the lot's pens, the number taken from the date query stands.
        if (!rLote.vazio()) resultado = rLote.campo("NUMERO_DIA").toString();
    }
    return resultado;
}

// Normalises only while the ear tag field (F2) is attended; a badge reading passes through with no
// more than the first clean-up. The special codes are tested before the lengths, so a reading that
// begins with one is reduced to the bare code and is never looked up as a short number.
std::optional<std::string> LeituraBrinco::NormalizarBrinco(const std::string& bruta) {
    const std::string leitura = aparar(bruta);
    if (tela.operacaoTela.atalhoAcionado != atalho::F2) return leitura;
    if (leitura.rfind("SB ", 0) == 0) return tela.SiglaRastreabilidade.SB;
    if (leitura.substr(0, 5) == tela.SiglaRastreabilidade.SB_EX)
        return tela.SiglaRastreabilidade.SB_EX;
    if (leitura.substr(0, 2) == tela.SiglaRastreabilidade.NR) return tela.SiglaRastreabilidade.NR;
    std::string resultado = leitura;
    // Exactly six bytes mean a short number. A nullopt from the lookup is passed on so that the
    // caller abandons the reading instead of validating half a number.
    if (leitura.size() == 6) {
        const auto resolvido = resolverNumeroCurto(leitura);
        if (!resolvido) return std::nullopt;
        resultado = *resolvido;
    }
    // Comes after the short-number step, so it applies to typed and looked-up numbers alike: 15
    // characters become 16 with a zero in front, while an unresolved six-character number stays at
    // six.
    if (resultado.size() == 15) resultado = "0" + resultado;
    return resultado;
}

// An empty reading returns true with nothing changed, because false is kept for the ambiguous
// short number, where the operator has to type the whole tag.
bool LeituraBrinco::LerIdentificacao(const std::string& leitura) {
    auto& op = tela.operacaoTela;
    const std::optional<std::string> normalizada = NormalizarBrinco(leitura);
    if (!normalizada) return false;
    const std::string& identificacao = *normalizada;
    if (aparar(identificacao).empty()) return true;
    // LerBrincoNoCampo may move the attended field from F2 to F4. The else keeps the same reading
    // from then being taken as the badge too.
    if (op.atalhoAcionado == atalho::F2) {
        LerBrincoNoCampo(identificacao);
    } else if (op.atalhoAcionado == atalho::F4) {
        view.definirTexto(Campo::Cracha, identificacao);
        LerCracha(identificacao);
        if (op.leuCracha) op.atalhoAcionado = atalho::F5;
    }
    return true;
}

void LeituraBrinco::LerBrincoNoCampo(const std::string& brinco) {
    auto& op = tela.operacaoTela;
    view.definirTexto(Campo::Brinco, brinco);
    LerBrinco(brinco);
    // Applies only to an accepted tag, and only where pontoLeituraCracha is 1; otherwise the
    // attended field is left as LerBrinco set it. With method "C" and no badge read yet the next
    // field is F4; with the badge already read, or with another method, it is F5.
    if (op.leuBrinco && tela.Parametros.pontoLeituraCracha == Value(1)) {
        const bool cracha = tela.Parametros.metodoIdentificaAnimalAbate == Value("C");
        op.atalhoAcionado = (!cracha || op.leuCracha) ? atalho::F5 : atalho::F4;
    }
}

// Finds the DIA within the current lot and fills RegistroAbate.DIA. The company's
// CADASTRAR_GTA_LOTE_ABATE decides what belonging to the lot means: at 1 the GTA must name the lot
// itself, otherwise its reception must have an item in the lot's pens. A DIA outside the lot
// counts as not found. If a short number matches several, the lowest ID_DIA is used.
void LeituraBrinco::lerDia(const std::string& brinco) {
    auto& dia = tela.RegistroAbate.DIA;
    Query q(conexaoPrincipal(), R"(
        SELECT D.ID_DIA, D.SEXO,
               COALESCE(D.IDADE_MESES,
                        TRUNC(zanto.months_between(localtimestamp(0), D.DATA_NASCIMENTO)))
                   AS IDADE_MESES,
               D.ID_RACA, RC.DESCRICAO AS DESCRICAO_RACA
          FROM zanto_pec.lote_abate L
          JOIN zanto_pec.ordem_compra_gado OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          LEFT JOIN zanto_pec.parametros P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA
          JOIN zanto_pec.dia D ON (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA)
          JOIN zanto_pec.gta G ON G.ID_GTA = D.ID_GTA
          LEFT JOIN zanto_pec.raca RC ON RC.ID_RACA = D.ID_RACA
         WHERE L.ID_LOTE_ABATE = :LOTE
           AND CASE WHEN COALESCE(P.CADASTRAR_GTA_LOTE_ABATE, 0) = 1
                    THEN G.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                    ELSE EXISTS (SELECT 1 FROM zanto_pec.item_recebimento_gado IR
                                   JOIN zanto_pec.lote_abate_curral LC
                                     ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO
                                  WHERE IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
                                    AND LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) END
         ORDER BY D.ID_DIA)");
    q.bind("DIA", brinco).bind("LOTE", tela.RegistroAbate.idLoteAbate);
    ResultSet r = q.abrir();
    if (r.vazio()) {
        // Clears what the previous animal left here. LerBrinco relies on the null idDIA to tell
        // that no DIA was found.
        dia.idDIA = {};
        dia.sexo.value = {};
        dia.idade.meses = {};
        dia.Raca = {};
    } else {
        dia.idDIA = r.campo("ID_DIA");
        dia.sexo.value = r.campo("SEXO");
        dia.idade.meses = r.campo("IDADE_MESES");
        dia.Raca.idRaca = r.campo("ID_RACA");
        dia.Raca.descricao = r.campo("DESCRICAO_RACA");
    }
    // Both ends of an age band are inclusive and the lowest start wins: at 24 months, bands 13 to
    // 24 and 24 to 36 would give the first. An age outside every band leaves the band null, and
    // the genders are then loaded for band 0.
    if (!dia.idade.meses.isNull()) {
        Query qi(conexaoPrincipal(),
                 "SELECT ID_IDADE, CODIGO_IDADE FROM zanto_pec.idade "
                 "WHERE CAST(:IDADE_MESES AS numeric) BETWEEN MESES_INICIO AND MESES_FIM "
                 "ORDER BY MESES_INICIO");
        qi.bind("IDADE_MESES", dia.idade.meses);
        ResultSet ri = qi.abrir();
        dia.idade.idFaixa = ri.vazio() ? Value() : ri.campo("ID_IDADE");
        dia.idade.codigoFaixa = ri.vazio() ? Value() : ri.campo("CODIGO_IDADE");
        LimparListaParametro(10);
        regras.listas.CarregarGenerosDaIdade(dia.idade.idFaixa.isNull() ? 0 : dia.idade.idFaixa.toDouble(),
                                      0);
        regras.listas.CarregarListaGenero(tela.RegistroAbate.idLoteAbate);
    }
}

// The newest pen record of the tag in this lot overrides the DIA's sex, age band and breed on
// screen. The comparison is with the values lerDia loaded, so lerDia must have run for the same
// tag. The inner joins ignore a pen record without a DIA or an age band. Each difference is
// handled on its own, so one reading may re-enter the field up to three times.
void LeituraBrinco::verificarCurral(const std::string& brinco) {
    Query q(conexaoPrincipal(), R"(
        SELECT RC.SEXO, I.CODIGO_IDADE, RC.ID_IDADE, RC.ID_RACA
          FROM zanto_pec.registro_curral RC
          JOIN zanto_pec.dia D ON D.ID_DIA = RC.ID_DIA
          JOIN zanto_pec.idade I ON I.ID_IDADE = RC.ID_IDADE
          LEFT JOIN zanto_pec.raca R ON R.ID_RACA = RC.ID_RACA
         WHERE RC.ID_LOTE_ABATE = :LOTE
           AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA)
         ORDER BY RC.ID_REGISTRO_CURRAL DESC)");
    q.bind("DIA", brinco).bind("LOTE", tela.RegistroAbate.idLoteAbate);
    ResultSet r = q.abrir();
    if (r.vazio()) return;
    const auto& dia = tela.RegistroAbate.DIA;
    if (!(r.campo("SEXO") == dia.sexo.value)) {
        view.definirTexto(Campo::Sexo, r.campo("SEXO").toString());
        passos.reentrarCampo();
    }
    // Bands are compared by id, but the field is given the code, which is what the operator sees.
    if (!(r.campo("ID_IDADE") == dia.idade.idFaixa)) {
        view.definirTexto(Campo::Idade, r.campo("CODIGO_IDADE").toString());
        regras.desclassificacao.ClassificarIdade();
        passos.reentrarCampo();
    }
    if (!(r.campo("ID_RACA") == dia.Raca.idRaca)) {
        regras.listas.selecionarChave(Lista::Raca, r.campo("ID_RACA"));
        regras.desclassificacao.ClassificarRaca();
        passos.reentrarCampo();
    }
}

// The first four branches refuse the reading before lerDia, so no DIA is loaded for it. The last
// one loads the DIA, copies it to the registration, checks for duplicates and applies the pen
// record, in that order, since each step uses the result of the one before. The closing calls run
// for refused readings as well, so colours and confirmation follow the new state.
void LeituraBrinco::LerBrinco(const std::string& brinco) {
    auto& op = tela.operacaoTela;
    auto& r = tela.RegistroAbate;
    passos.LimparAnimal();
    view.mostrarAviso(Aviso::AguardandoBrinco, false);
    const std::string aparado = aparar(brinco);
    if (!op.selecionouLoteAbate) {
        view.mensagem("Selecione o Lote para informar o Brinco!", Cor::Vermelho);
    } else if (lote.loteEsgotado()) {
        view.mensagem("Lote Esgotado !", Cor::Vermelho);
    } else if (aparado == "?" || aparado.empty()) {
        op.atalhoAcionado = atalho::F2;
        view.mensagem("Informe o Número do BRINCO antes!", Cor::Branco);
    } else if (tamanhoCaracteres(brinco) > kTamanhoIdentificacao) {
        // No registration could hold it: refused here rather than at the confirmation.
        op.atalhoAcionado = atalho::F2;
        view.mensagem(textoLeituraLonga("BRINCO"), Cor::Vermelho);
    } else {
        lerDia(brinco);
        r.numeroBrinco = Value(brinco);
        const bool pseudo = tela.ehPseudoBrinco(brinco);
        // A pseudo tag stands for an animal without its own number, so sex, age and breed are not
        // taken from the DIA and the fields are not overwritten.
        if (!pseudo) {
            r.sexo.value = r.DIA.sexo.value;
            r.idade.idFaixa = r.DIA.idade.idFaixa;
            r.idade.codigoFaixa = r.DIA.idade.codigoFaixa;
            r.idade.meses = r.DIA.idade.meses;
            r.raca.idRaca = r.DIA.Raca.idRaca;
            r.raca.descricao = r.DIA.Raca.descricao;
            view.definirTexto(Campo::Idade, r.idade.codigoFaixa.toString());
            view.definirTexto(Campo::IdadeMeses, r.idade.meses.toString());
            view.definirTexto(Campo::Sexo, r.sexo.value.toString());
            regras.listas.selecionarChave(Lista::Raca, r.raca.idRaca);
            regras.listas.selecionarChave(Lista::Genero, r.especie.idEspecieGado);
        }
        // The duplicate check depends on the DIA. With one, the animal is sought by ID_DIA on the
        // slaughter date, in any lot. Without one, only the tag's text is left to compare, and the
        // search is limited to the current lot and date.
        if (!r.DIA.idDIA.isNull()) {
            Query q(conexaoPrincipal(),
                    "SELECT 1 FROM zanto_pec.registro_abate R "
                    "WHERE R.ID_DIA = :ID_DIA AND R.DATA_ABATE = CAST(:DATA_ABATE AS timestamp)");
            q.bind("ID_DIA", r.DIA.idDIA).bind("DATA_ABATE", Value(tela.dataAbate));
            if (!q.abrir().vazio()) {
                op.leuBrinco = false;
                view.mensagem("Brinco já foi lido", Cor::Vermelho);
            } else {
                op.leuBrinco = true;
                regras.desclassificacao.CarregarAnomaliasPreAbate();
                // Must follow CarregarAnomaliasPreAbate: a disqualification found before slaughter
                // suppresses the "Brinco OK" message.
                if (!r.anomalias.desclassificadoPreAbate) view.mensagem("Brinco OK", Cor::Branco);
            }
        } else {
            auto& a = r.anomalias;
            // A missing DIA does not refuse the tag. The animal goes on, marked as disqualified
            // for DIA, sex, age and breed, and the marks are set before the duplicate check,
            // whatever its result.
            a.DIA.desclassificado = a.sexo.desclassificado = a.idade.desclassificado =
                a.raca.desclassificado = true;
            Query q(conexaoPrincipal(), std::string(R"(
                SELECT 1 FROM zanto_pec.registro_abate R
                 WHERE R.ID_LOTE_ABATE = :ID_LOTE_ABATE
                   AND R.DATA_ABATE = CAST(:DATA_ABATE AS timestamp)
                   AND R.NUMERO_BRINCO = :NUMERO_BRINCO
                   AND )") + registro::kBrincoNaoEhPseudo);
            q.bind("ID_LOTE_ABATE", r.idLoteAbate)
                .bind("DATA_ABATE", Value(tela.dataAbate))
                .bind("NUMERO_BRINCO", brinco);
            if (!q.abrir().vazio()) {
                op.leuBrinco = false;
                view.mensagem("Brinco já foi lido", Cor::Vermelho);
            } else {
                op.leuBrinco = true;
                const char* texto = "D.I.A. Não Localizado!";
                if (brinco == tela.SiglaRastreabilidade.SB_EX)
                    texto = "Animal sem Brinco - Exportável!";
                else if (brinco == tela.SiglaRastreabilidade.SB)
                    texto = "Animal Sem Brinco!";
                else if (brinco == tela.SiglaRastreabilidade.NR)
                    texto = "Animal Não Rastreado!";
                view.mensagem(texto, Cor::Branco);
            }
        }
        // Runs after the DIA's values are on screen, or they would overwrite the pen record's. The
        // sex is classified afterwards because verificarCurral may change it and, unlike age and
        // breed, does not classify it itself.
        verificarCurral(brinco);
        regras.desclassificacao.ClassificarSexo();
        regras.listas.AplicarGenero();
    }
    regras.desclassificacao.PintarDesclassificacoes();
    passos.AtualizarConfirmacao();
    regras.consultas.BuscarLinhaAbate();
    view.processarPinturas();
    aquecerPlataforma();
}

// leuCracha is lowered first, so every path but the last leaves the badge unread. Without an
// accepted ear tag the operator is sent back to F2. With method "E" the badge is skipped and F5
// comes next. A badge that is too long or already used clears the stored number and leaves the
// attended field as it was, for another try.
void LeituraBrinco::LerCracha(const std::string& cracha) {
    auto& op = tela.operacaoTela;
    op.leuCracha = false;
    if (!op.leuBrinco) {
        passos.DesativarCampos();
        regras.desclassificacao.PintarDesclassificacoes();
        op.atalhoAcionado = atalho::F2;
        view.mensagem("Informe o BRINCO para poder continuar!", Cor::Branco);
    } else if (tela.Parametros.metodoIdentificaAnimalAbate == Value("E")) {
        passos.DesativarCampos();
        regras.desclassificacao.PintarDesclassificacoes();
        op.atalhoAcionado = atalho::F5;
    } else if (tamanhoCaracteres(cracha) > kTamanhoIdentificacao) {
        tela.RegistroAbate.numeroCracha = {};
        view.mensagem(textoLeituraLonga("CRACHÁ"), Cor::Vermelho);
    } else {
        Query q(conexaoPrincipal(),
                "SELECT 1 FROM zanto_pec.registro_abate R "
                "WHERE R.DATA_ABATE = CAST(:DATA AS timestamp) AND R.CRACHA = :BRINCO");
        q.bind("BRINCO", cracha).bind("DATA", Value(tela.dataAbate));
        // A badge may be used once per slaughter date, whatever the lot; the same badge on another
        // date is accepted.
        if (!q.abrir().vazio()) {
            tela.RegistroAbate.numeroCracha = {};
            view.mensagem("Crachá já lido nesta data de abate (" +
                              formatarData(tela.dataAbate, "dd/mm/yyyy") + ") !",
                          Cor::Vermelho);
        } else {
            op.leuCracha = true;
            tela.RegistroAbate.numeroCracha = Value(cracha);
            passos.DesativarCampos();
            regras.desclassificacao.PintarDesclassificacoes();
            op.atalhoAcionado = atalho::F5;
        }
    }
    passos.AtualizarConfirmacao();
    view.processarPinturas();
    aquecerPlataforma();
}

// Once the ear tag is accepted the confirmation is seconds away: the platform's connection is
// opened meanwhile, in the background, and opened again at a later reading if the platform has
// closed it. Nothing of it shows; a failure leaves the confirmation to connect as it would.
void LeituraBrinco::aquecerPlataforma() {
    // Called at the end of both LerBrinco and LerCracha, also after a refusal, hence the test that
    // a tag is accepted.
    if (!tela.operacaoTela.leuBrinco) return;
    try {
        if (parametros.integracaoPlataformaConfigurada()) regras.AquecerPlataforma();
    } catch (const std::exception&) {
        // The database failing here is met, and told, by the next operation.
    }
}

void LeituraBrinco::ProcessarLeituraRFID(const std::string& leitura) {
    if (tela.operacaoTela.atalhoAcionado == atalho::F2) {
        view.definirTeclasTela(true);
        passos.AcionarAtalho();
    }
    view.definirTexto(Campo::RFID, NormalizarTagRFID(leitura));
    // The stored tag is read back from the field, in upper case and cut to 15 characters. It must
    // be set before VerificarTagRFIDLote, which searches for the stored value.
    tela.RegistroAbate.tagRFID =
        Value(trechoCaracteres(maiusculas(view.texto(Campo::RFID)), 0, 15));
    VerificarTagRFIDLote();
}

std::string LeituraBrinco::NormalizarTagRFID(const std::string& bruta) const {
    const std::string leitura = aparar(bruta);
    const std::size_t tamanho = tamanhoCaracteres(leitura);
    // The longest case is tested first, since 34 characters also satisfy the next test. From 34
    // characters on, the tag starts at index 7; from 16 to 33 the first 15 characters are kept, so
    // a reading of 20 loses its last five; 15 or fewer come back whole.
    if (tamanho >= 34) return trechoCaracteres(leitura, 7, 15);
    if (tamanho >= 16) return trechoCaracteres(leitura, 0, 15);
    return leitura;
}

// The error flag and colour are reset before anything else, so a rejected tag does not mark the
// next one. Without an active second reader the answer is true and no query runs. Only the current
// lot is searched, so the same tag in another lot is not a duplicate.
bool LeituraBrinco::VerificarTagRFIDLote() {
    tela.operacaoTela.erroLeituraRFID = false;
    view.colorirCampo(Area::RFID, Cor::Azul);
    if (!tela.segundoLeitorAtivo()) return true;
    Query q(conexaoPrincipal(),
            "SELECT 1 FROM zanto_pec.registro_abate R "
            "WHERE R.ID_LOTE_ABATE = :LOTE AND R.TAG_RFID = :TAG_RFID");
    q.bind("LOTE", tela.RegistroAbate.idLoteAbate).bind("TAG_RFID", tela.RegistroAbate.tagRFID);
    if (q.abrir().vazio()) return true;
    view.mensagem("O Identificador RFID já foi lido neste lote!", Cor::Branco);
    tela.operacaoTela.erroLeituraRFID = true;
    view.colorirCampo(Area::RFID, Cor::Vermelho);
    // The repeated tag is dropped so that it cannot be registered with this animal.
    // AtualizarConfirmacao comes after this and the error flag so that it sees both.
    tela.RegistroAbate.tagRFID = {};
    view.iniciarTimerMensagem(2000);
    passos.AtualizarConfirmacao();
    return false;
}

// The field shows "?" while the record holds null, so the placeholder is not stored as a tag.
void LeituraBrinco::LimparIdentificadorRFID() {
    tela.RegistroAbate.tagRFID = {};
    view.definirTexto(Campo::RFID, "?");
    tela.operacaoTela.erroLeituraRFID = false;
}

}  // namespace zanto
