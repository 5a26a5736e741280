#include "Consultas.h"

#include <algorithm>
#include <regex>

namespace painel {

namespace {

long long inteiro(const std::string& s) {
    try {
        return std::stoll(s);
    } catch (const std::exception&) {
        return 0;
    }
}

bool soDigitos(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string aparar(const std::string& s) {
    const auto inicio = s.find_first_not_of(" \t");
    if (inicio == std::string::npos) return {};
    return s.substr(inicio, s.find_last_not_of(" \t") - inicio + 1);
}

// Registrations found by a key, in the answer's order (newest slaughter date first, then sequence
// and id). Each branch keeps only its own newest 201 before the union: a registration of the
// union's newest 201 is among the newest 201 of every branch that finds it, so the answer and
// the kinds of key it names are those of the whole union. A badge is worn again every day, so
// without that its branch reads thousands of registrations; registro_abate_cracha_data_ix hands
// them over in this order, and the branch stops after 201.
const char* kBuscaRegistros = R"(
    SELECT x.id_registro_abate, string_agg(DISTINCT x.tipo, ', ') AS tipos
      FROM ((SELECT r.id_registro_abate, r.data_abate, r.sequencia_abate, 'brinco' AS tipo
               FROM zanto_pec.registro_abate r
              WHERE r.numero_brinco = $1 OR r.numero_brinco = $2
              ORDER BY r.data_abate DESC, r.sequencia_abate DESC, r.id_registro_abate DESC LIMIT 201)
            UNION ALL
            (SELECT r.id_registro_abate, r.data_abate, r.sequencia_abate, 'crachá'
               FROM zanto_pec.registro_abate r WHERE r.cracha = $1
              ORDER BY r.data_abate DESC, r.sequencia_abate DESC, r.id_registro_abate DESC LIMIT 201)
            UNION ALL
            (SELECT r.id_registro_abate, r.data_abate, r.sequencia_abate, 'RFID'
               FROM zanto_pec.registro_abate r WHERE r.tag_rfid = $1
              ORDER BY r.data_abate DESC, r.sequencia_abate DESC, r.id_registro_abate DESC LIMIT 201)
            UNION ALL
            (SELECT r.id_registro_abate, r.data_abate, r.sequencia_abate, 'DIA' FROM zanto_pec.dia d
               JOIN zanto_pec.registro_abate r ON r.id_dia = d.id_dia
              WHERE d.numero_dia = $1 OR d.numero_dia = $2
              ORDER BY r.data_abate DESC, r.sequencia_abate DESC, r.id_registro_abate DESC LIMIT 201)
            UNION ALL
            (SELECT r.id_registro_abate, r.data_abate, r.sequencia_abate, 'GTA' FROM zanto_pec.gta g
               JOIN zanto_pec.dia d ON d.id_gta = g.id_gta
               JOIN zanto_pec.registro_abate r ON r.id_dia = d.id_dia
              WHERE g.numero_gta = $1
              ORDER BY r.data_abate DESC, r.sequencia_abate DESC, r.id_registro_abate DESC LIMIT 201)) x
     GROUP BY x.id_registro_abate, x.data_abate, x.sequencia_abate
     ORDER BY x.data_abate DESC, x.sequencia_abate DESC, x.id_registro_abate DESC
     LIMIT 201)";

}  // namespace

bool textoValido(const std::string& texto) {
    std::size_t i = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(texto.data());
    const std::size_t n = texto.size();
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t extras = 0;
        unsigned minimo = 0, ponto = 0;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extras = 1, minimo = 0x80, ponto = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extras = 2, minimo = 0x800, ponto = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extras = 3, minimo = 0x10000, ponto = c & 0x07;
        } else {
            return false;
        }
        if (i + extras >= n) return false;
        for (std::size_t k = 1; k <= extras; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            ponto = (ponto << 6) | (s[i + k] & 0x3F);
        }
        if (ponto < minimo || ponto > 0x10FFFF || (ponto >= 0xD800 && ponto <= 0xDFFF)) return false;
        i += extras + 1;
    }
    return true;
}

long long Consultas::ultimoEvento() {
    const Resultado r =
        banco_.consultar("SELECT COALESCE(max(id_evento), 0) AS id FROM zanto_painel.evento_estacao");
    return inteiro(r.valor(0, "id"));
}

std::string Consultas::marcaMudancas() {
    const Resultado r = banco_.consultar(R"(
        SELECT (SELECT COALESCE(max(id_evento), 0) FROM zanto_painel.evento_estacao) || '/' ||
               (SELECT COALESCE(max(id_registro_abate), 0) FROM zanto_pec.registro_abate) AS marca)");
    return r.valor(0, "marca");
}

LinhaAgora Consultas::linhaAgora() {
    LinhaAgora a;
    a.ultimoEvento = ultimoEvento();
    a.agora = banco_.consultar("SELECT to_char(localtimestamp, 'DD/MM/YYYY HH24:MI:SS') AS agora")
                  .valor(0, "agora");
    a.porLinha = banco_.consultar(R"(
        SELECT COALESCE(la.descricao, 'Sem linha') AS linha, count(*) AS cabecas
          FROM zanto_pec.registro_abate r
          LEFT JOIN zanto_pec.linha_abate la ON la.id_linha_abate = r.id_linha_abate
         WHERE r.data_abate = current_date::timestamp
         GROUP BY 1 ORDER BY 1)");
    a.porHora = banco_.consultar(R"(
        SELECT extract(hour FROM r.data_registro)::int AS hora, count(*) AS cabecas,
               count(*) FILTER (WHERE r.data_registro >= localtimestamp - interval '60 minutes')
                   AS recentes
          FROM zanto_pec.registro_abate r
         WHERE r.data_abate = current_date::timestamp
         GROUP BY 1 ORDER BY 1)");
    for (std::size_t i = 0; i < a.porHora.linhas.size(); ++i)
        a.ultimos60 += inteiro(a.porHora.valor(i, "recentes"));
    a.porEstacao = banco_.consultar(R"(
        SELECT e.estacao,
               count(*) FILTER (WHERE e.tipo = 'CONFIRMADO' AND e.momento >= current_date) AS cabecas,
               to_char(max(e.momento) FILTER (WHERE e.tipo = 'CONFIRMADO'), 'DD/MM HH24:MI:SS')
                   AS ultima,
               floor(extract(epoch FROM now() - max(e.momento) FILTER (WHERE e.tipo = 'CONFIRMADO')))::bigint
                   AS segundos
          FROM zanto_painel.evento_estacao e
         WHERE e.momento >= current_date - 7
         GROUP BY e.estacao ORDER BY e.estacao)");
    a.lotes = banco_.consultar(R"(
        SELECT l.id_lote_abate, l.numero_lote, (l.id_ordem_compra_gado || '-' || l.sequencia) AS nr_lote,
               l.sequencia, d.sigla AS destino,
               COALESCE((SELECT sum(lc.quantidade) FROM zanto_pec.lote_abate_curral lc
                          WHERE lc.id_lote_abate = l.id_lote_abate), 0) AS cabecas,
               (SELECT count(*) FROM zanto_pec.registro_abate r
                 WHERE r.id_lote_abate = l.id_lote_abate) AS confirmados
          FROM zanto_pec.lote_abate l
          LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
         WHERE l.data = current_date::timestamp
         ORDER BY l.sequencia, l.id_lote_abate)");
    a.recusas = banco_.consultar(R"(
        SELECT COALESCE(NULLIF(e.texto, ''), '(sem mensagem)') AS texto,
               COALESCE(e.campo, '') AS campo, count(*) AS vezes,
               to_char(max(e.momento), 'HH24:MI:SS') AS ultima
          FROM zanto_painel.evento_estacao e
         WHERE e.tipo = 'RECUSADO' AND e.momento >= now() - interval '60 minutes'
         GROUP BY 1, 2 ORDER BY 3 DESC, 1 LIMIT 50)");
    a.falhas = banco_.consultar(R"(
        SELECT e.estacao, e.tipo, count(*) AS vezes,
               (array_agg(e.texto ORDER BY e.id_evento DESC))[1] AS ultimo_texto,
               to_char(max(e.momento), 'HH24:MI:SS') AS ultima
          FROM zanto_painel.evento_estacao e
         WHERE e.momento >= now() - interval '60 minutes'
           AND (e.tipo IN ('FALHA', 'PLATAFORMA', 'ETIQUETA', 'LEITOR_PERDIDO')
                OR (e.campo = 'BANCO' AND e.estado IN ('ALERTA', 'FALHA')))
         GROUP BY 1, 2 ORDER BY 1, 2)");
    a.saude = banco_.consultar(R"(
        SELECT DISTINCT ON (e.estacao, e.campo) e.estacao, e.campo, e.estado, e.texto,
               to_char(e.momento, 'DD/MM HH24:MI:SS') AS momento
          FROM zanto_painel.evento_estacao e
         WHERE e.estado IS NOT NULL AND e.momento >= current_date - 7
         ORDER BY e.estacao, e.campo, e.id_evento DESC)");
    return a;
}

Achados Consultas::buscar(const std::string& bruta) {
    Achados achados;
    const std::string chave = aparar(bruta);
    if (chave.empty()) return achados;
    if (chave.size() > kChaveMaxima || !textoValido(chave)) {
        achados.erro = "Texto de busca inválido: use um brinco, crachá, RFID, lote, sequência com data, DIA ou GTA.";
        return achados;
    }
    static const std::regex lote(R"(^(\d{1,10})-(\d{1,5})$)");
    static const std::regex seqData(R"(^(\d{1,6})\s*(?:em|@|,|;)?\s*(\d{1,2})/(\d{1,2})/(\d{4})$)");
    static const std::regex dataSeq(R"(^(\d{1,2})/(\d{1,2})/(\d{4})\s*(?:,|;)?\s*(\d{1,6})$)");
    std::smatch m;
    if (std::regex_match(chave, m, lote)) {
        achados.tipoChave = "lote";
        const Resultado r = banco_.consultar(R"(
            SELECT l.id_lote_abate FROM zanto_pec.lote_abate l
             WHERE l.id_ordem_compra_gado = $1::numeric AND l.sequencia = $2::numeric
             ORDER BY l.data DESC)",
                                             {m[1].str(), m[2].str()});
        for (std::size_t i = 0; i < r.linhas.size(); ++i)
            achados.lotes.push_back(inteiro(r.valor(i, "id_lote_abate")));
        return achados;
    }
    std::string seq, dia, mes, ano;
    if (std::regex_match(chave, m, seqData))
        seq = m[1], dia = m[2], mes = m[3], ano = m[4];
    else if (std::regex_match(chave, m, dataSeq))
        dia = m[1], mes = m[2], ano = m[3], seq = m[4];
    if (!seq.empty()) {
        achados.tipoChave = "sequência " + seq + " em " + dia + "/" + mes + "/" + ano;
        const int d = std::stoi(dia), me = std::stoi(mes);
        if (d < 1 || d > 31 || me < 1 || me > 12) {
            achados.erro = "Data inválida: " + dia + "/" + mes + "/" + ano;
            return achados;
        }
        try {
            const Resultado r = banco_.consultar(R"(
                SELECT r.id_registro_abate FROM zanto_pec.registro_abate r
                 WHERE r.data_abate = make_date($1::int, $2::int, $3::int)::timestamp
                   AND r.sequencia_abate = $4::numeric
                 ORDER BY r.codigo_empresa, r.id_registro_abate)",
                                                 {ano, mes, dia, seq});
            for (std::size_t i = 0; i < r.linhas.size(); ++i)
                achados.registros.push_back(inteiro(r.valor(i, "id_registro_abate")));
        } catch (const ErroBanco&) {
            achados.erro = "Data inválida: " + dia + "/" + mes + "/" + ano;
        }
        return achados;
    }
    // Ear tag, badge, RFID, DIA or GTA: one look at each; a 15-digit ear tag is also tried
    // with the leading zero the screen adds.
    const std::string com16 = chave.size() == 15 && soDigitos(chave) ? "0" + chave : chave;
    const Resultado r = banco_.consultar(kBuscaRegistros, {chave, com16});
    std::vector<std::string> tipos;
    for (std::size_t i = 0; i < r.linhas.size(); ++i) {
        achados.registros.push_back(inteiro(r.valor(i, "id_registro_abate")));
        for (const char* t : {"brinco", "crachá", "RFID", "DIA", "GTA"})
            if (r.valor(i, "tipos").find(t) != std::string::npos &&
                std::find(tipos.begin(), tipos.end(), t) == tipos.end())
                tipos.push_back(t);
    }
    for (const std::string& t : tipos) achados.tipoChave += (achados.tipoChave.empty() ? "" : ", ") + t;
    if (achados.registros.empty()) {
        // A GTA whose animals are not registered yet still has its lot.
        const Resultado g = banco_.consultar(R"(
            SELECT DISTINCT g.id_lote_abate FROM zanto_pec.gta g
             WHERE g.numero_gta = $1 AND g.id_lote_abate IS NOT NULL)",
                                             {chave});
        for (std::size_t i = 0; i < g.linhas.size(); ++i)
            achados.lotes.push_back(inteiro(g.valor(i, "id_lote_abate")));
        if (!achados.lotes.empty()) achados.tipoChave = "GTA";
    }
    return achados;
}

std::optional<Historia> Consultas::historia(long long id) {
    const std::string p = std::to_string(id);
    Historia h;
    h.registro = banco_.consultar(R"(
        SELECT r.id_registro_abate, to_char(r.data_abate, 'DD/MM/YYYY') AS data_abate,
               r.codigo_empresa || ' - ' || COALESCE(emp.nome_fantasia, emp.razao_social) AS empresa,
               r.sequencia_abate, r.numero_brinco, r.cracha, r.tag_rfid,
               CASE r.manual WHEN 1 THEN 'Digitado' ELSE 'Lido' END AS leitura_brinco,
               l.id_lote_abate, l.numero_lote, (l.id_ordem_compra_gado || '-' || l.sequencia) AS nr_lote,
               CASE r.sexo WHEN 'M' THEN 'M - Macho' WHEN 'F' THEN 'F - Fêmea' ELSE r.sexo END AS sexo,
               i.codigo_idade || ' - ' || i.descricao AS idade, r.idade_meses,
               ra.codigo_raca || ' - ' || ra.descricao AS raca,
               CASE r.resultado_classificacao WHEN 'EX' THEN 'EX - Exportação (habilitado)'
                    WHEN 'NE' THEN 'NE - Não exportação (desclassificado)'
                    WHEN 'NR' THEN 'NR - Não rastreado' ELSE r.resultado_classificacao END
                   AS resultado_classificacao,
               la.descricao AS linha_abate, es.descricao AS genero,
               r.id_recebimento_gado AS carimbo_recebimento,
               tc.descricao AS tipificacao, qc.descricao AS qualidade,
               dc.sigla || ' - ' || dc.descricao AS procedencia_calha,
               dl.sigla || ' - ' || dl.descricao AS destino_lote,
               to_char(r.data_registro, 'DD/MM/YYYY HH24:MI:SS') AS data_registro, r.usuario
          FROM zanto_pec.registro_abate r
          JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
          LEFT JOIN zanto_fis.empresa emp ON emp.codigo_empresa = r.codigo_empresa
          LEFT JOIN zanto_pec.idade i ON i.id_idade = r.id_idade
          LEFT JOIN zanto_pec.raca ra ON ra.id_raca = r.id_raca
          LEFT JOIN zanto_pec.linha_abate la ON la.id_linha_abate = r.id_linha_abate
          LEFT JOIN zanto_pec.especie_gado es ON es.id_especie_gado = r.id_especie
          LEFT JOIN zanto_pec.tipificacao_carcaca tc ON tc.id_tipificacao_carcaca = r.id_tipificacao
          LEFT JOIN zanto_pec.qualidade_carcaca qc ON qc.id_qualidade_carcaca = r.id_qualidade
          LEFT JOIN zanto_pec.destino_abate dc ON dc.id_destino_abate = r.procedencia_calha
          LEFT JOIN zanto_pec.destino_abate dl ON dl.id_destino_abate = l.id_destino_abate
         WHERE r.id_registro_abate = $1::numeric)",
                                  {p});
    if (h.registro.linhas.empty()) return std::nullopt;
    h.desclassificacoes = banco_.consultar(R"(
        SELECT 'Abate' AS origem, h.motivo_desclassificacao AS motivo, m.descricao,
               h.resultado_classificacao AS resultado, h.ponto_controle,
               to_char(h.data_registro, 'DD/MM/YYYY HH24:MI:SS') AS data, h.data_registro AS ordem
          FROM zanto_pec.historico_anomalia h
          LEFT JOIN zanto_pec.motivo_desclassificacao m ON m.sigla = h.motivo_desclassificacao
         WHERE h.id_registro_abate = $1::numeric
        UNION ALL
        SELECT 'DIA', h.motivo_desclassificacao, m.descricao, h.resultado_classificacao,
               h.ponto_controle, to_char(h.data_registro, 'DD/MM/YYYY HH24:MI:SS'), h.data_registro
          FROM zanto_pec.registro_abate r
          JOIN zanto_pec.historico_anomalia_dia h ON h.id_dia = r.id_dia
          LEFT JOIN zanto_pec.motivo_desclassificacao m ON m.sigla = h.motivo_desclassificacao
         WHERE r.id_registro_abate = $1::numeric
        UNION ALL
        SELECT 'GTA', h.motivo_desclassificacao, m.descricao, h.resultado_classificacao,
               h.ponto_controle, to_char(h.data_registro, 'DD/MM/YYYY HH24:MI:SS'), h.data_registro
          FROM zanto_pec.registro_abate r
          JOIN zanto_pec.dia d ON d.id_dia = r.id_dia
          JOIN zanto_pec.historico_anomalia_gta h ON h.id_gta = d.id_gta
          LEFT JOIN zanto_pec.motivo_desclassificacao m ON m.sigla = h.motivo_desclassificacao
         WHERE r.id_registro_abate = $1::numeric
         ORDER BY ordem, origem)",
                                           {p});
    h.dia = banco_.consultar(R"(
        SELECT d.numero_dia, d.sexo, d.idade_meses, to_char(d.data_nascimento, 'DD/MM/YYYY') AS nascimento,
               ra.descricao AS raca, CASE d.desclassificado WHEN 1 THEN 'Sim' ELSE 'Não' END AS dia_desclassificado,
               g.numero_gta, g.serie, g.uf, to_char(g.data_emissao, 'DD/MM/YYYY') AS emissao,
               CASE g.desclassificado WHEN 1 THEN 'Sim' ELSE 'Não' END AS gta_desclassificada
          FROM zanto_pec.registro_abate r
          JOIN zanto_pec.dia d ON d.id_dia = r.id_dia
          LEFT JOIN zanto_pec.raca ra ON ra.id_raca = d.id_raca
          LEFT JOIN zanto_pec.gta g ON g.id_gta = d.id_gta
         WHERE r.id_registro_abate = $1::numeric)",
                             {p});
    h.eventos = banco_.consultar(R"(
        SELECT to_char(e.momento, 'DD/MM/YYYY HH24:MI:SS') AS momento, e.estacao, e.tipo,
               e.duracao_ms, e.texto
          FROM zanto_painel.evento_estacao e
         WHERE e.id_registro_abate = $1::numeric
         ORDER BY e.id_evento)",
                                 {p});
    h.integracao = banco_.consultar(R"(
        SELECT to_char(v.data_hora, 'DD/MM/YYYY HH24:MI:SS') AS data_hora, rec.nome_recurso,
               v.situacao, v.mensagem_retorno, v.json_envio AS texto_enviado,
               v.json_retorno AS texto_retornado
          FROM zanto_pec.registro_abate r
          JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
          JOIN zanto_mat.integracao_log v
            ON v.identificador = 'Lote ' || l.id_ordem_compra_gado || '-' || l.sequencia
                                 || ' - Sequêncial ' || r.sequencia_abate
          LEFT JOIN zanto_mat.integracao_recurso rec
            ON rec.id_integracao_recurso = v.id_integracao_recurso
         WHERE r.id_registro_abate = $1::numeric
         ORDER BY v.id_integracao_log)",
                                    {p});
    return h;
}

Resposta Consultas::responder(const std::string& chave) {
    Resposta r;
    r.achados = buscar(chave);
    if (r.achados.registros.size() == 1)
        r.historia = historia(r.achados.registros.front());
    else if (!r.achados.registros.empty())
        r.lista = resumos(r.achados.registros);
    for (long long id : r.achados.lotes)
        if (auto l = lote(id)) r.lotes.push_back(std::move(*l));
    return r;
}

Resultado Consultas::resumos(const std::vector<long long>& ids) {
    std::string lista = "{";
    for (std::size_t i = 0; i < ids.size() && i < kMaximoListados; ++i) {
        if (i) lista += ',';
        lista += std::to_string(ids[i]);
    }
    lista += "}";
    return banco_.consultar(R"(
        SELECT r.id_registro_abate, to_char(r.data_abate, 'DD/MM/YYYY') AS data_abate,
               r.sequencia_abate, (l.id_ordem_compra_gado || '-' || l.sequencia) AS nr_lote,
               r.numero_brinco, r.cracha, r.tag_rfid, r.resultado_classificacao
          FROM zanto_pec.registro_abate r
          JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
         WHERE r.id_registro_abate = ANY ($1::numeric[])
         ORDER BY r.data_abate DESC, r.sequencia_abate DESC, r.id_registro_abate DESC)",
                            {lista});
}

std::optional<Lote> Consultas::lote(long long id) {
    const std::string p = std::to_string(id);
    Lote l;
    l.cabecalho = banco_.consultar(R"(
        SELECT l.id_lote_abate, l.numero_lote, (l.id_ordem_compra_gado || '-' || l.sequencia) AS nr_lote,
               to_char(l.data, 'DD/MM/YYYY') AS data, l.sequencia, d.sigla || ' - ' || d.descricao AS destino,
               COALESCE((SELECT sum(lc.quantidade) FROM zanto_pec.lote_abate_curral lc
                          WHERE lc.id_lote_abate = l.id_lote_abate), 0) AS cabecas,
               (SELECT count(*) FROM zanto_pec.registro_abate r WHERE r.id_lote_abate = l.id_lote_abate)
                   AS confirmados,
               (SELECT string_agg(g.numero_gta, ', ' ORDER BY g.numero_gta) FROM zanto_pec.gta g
                 WHERE g.id_lote_abate = l.id_lote_abate) AS gtas
          FROM zanto_pec.lote_abate l
          LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
         WHERE l.id_lote_abate = $1::numeric)",
                                   {p});
    if (l.cabecalho.linhas.empty()) return std::nullopt;
    l.animais = banco_.consultar(R"(
        SELECT r.id_registro_abate, r.sequencia_abate, r.numero_brinco, r.cracha, r.tag_rfid,
               d.numero_dia, r.sexo, i.codigo_idade AS idade, ra.descricao AS raca,
               r.resultado_classificacao, to_char(r.data_registro, 'DD/MM/YYYY HH24:MI:SS') AS data_registro
          FROM zanto_pec.registro_abate r
          LEFT JOIN zanto_pec.dia d ON d.id_dia = r.id_dia
          LEFT JOIN zanto_pec.idade i ON i.id_idade = r.id_idade
          LEFT JOIN zanto_pec.raca ra ON ra.id_raca = r.id_raca
         WHERE r.id_lote_abate = $1::numeric
         ORDER BY r.sequencia_abate, r.id_registro_abate)",
                                 {p});
    return l;
}

}  // namespace painel
