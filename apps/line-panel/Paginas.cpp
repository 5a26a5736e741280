#include "Paginas.h"

#include <algorithm>
#include <map>

namespace painel::paginas {

namespace {

const char* kEstilo = R"(
body{font-family:"DejaVu Sans",Arial,sans-serif;margin:0;background:#f3f4f2;color:#222}
header{background:#1d3b2a;color:#fff;padding:8px 16px;display:flex;gap:24px;align-items:center}
header a{color:#fff;text-decoration:none;font-weight:bold}
header form{margin-left:auto}
header input[type=search]{width:22em;padding:4px}
main{padding:12px 16px}
h1{font-size:1.3em;margin:4px 0 12px}
h2{font-size:1.05em;margin:16px 0 6px;border-bottom:1px solid #bbb}
.grade{display:grid;grid-template-columns:repeat(auto-fit,minmax(420px,1fr));gap:12px}
.quadro{background:#fff;border:1px solid #ccc;border-radius:4px;padding:8px 12px}
table{border-collapse:collapse;width:100%;font-size:.92em}
th,td{text-align:left;padding:2px 6px;border-bottom:1px solid #e3e3e3;vertical-align:top}
th{background:#eef1ec}
td.n,th.n{text-align:right;white-space:nowrap}
td a{white-space:nowrap}
.grande{font-size:2.2em;font-weight:bold}
.ok{color:#1a7f2e}.alerta{color:#b07d00}.falha{color:#c0201e}.desligado{color:#777}
.lamp{display:inline-block;width:10px;height:10px;border-radius:50%;margin-right:4px}
.lamp.ok{background:#22aa33}.lamp.alerta{background:#eebb00}.lamp.falha{background:#dd2222}.lamp.desligado{background:#999}
.aviso{background:#fff3cd;border:1px solid #e0c060;padding:6px 10px;margin:8px 0}
pre{white-space:pre-wrap;word-break:break-all;max-width:60em;font-size:.85em;margin:0}
)";

std::string pagina(const std::string& titulo, const std::string& corpo,
                   const std::string& busca = {}, const std::string& script = {}) {
    return "<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>" +
           escapar(titulo) + " - Painel da linha</title><style>" + kEstilo +
           "</style></head><body><header><a href=\"/\">Linha agora</a>"
           "<form action=\"/rastreio\" method=\"get\"><input type=\"search\" name=\"q\" id=\"busca\" "
           "placeholder=\"Brinco, crachá, RFID, lote (1001-1), sequência e data, DIA ou GTA\" value=\"" +
           escapar(busca) +
           "\"> <button type=\"submit\">Rastrear</button></form></header><main>" + corpo +
           "</main>" + script + "</body></html>";
}

std::string td(const std::string& v, bool numero = false) {
    return std::string(numero ? "<td class=\"n\">" : "<td>") + escapar(v) + "</td>";
}

std::string classeEstado(const std::string& estado) {
    if (estado == "OK") return "ok";
    if (estado == "ALERTA") return "alerta";
    if (estado == "FALHA") return "falha";
    return "desligado";
}

std::string duracao(const std::string& segundosTexto) {
    if (segundosTexto.empty()) return "—";
    long long s = 0;
    try {
        s = std::stoll(segundosTexto);
    } catch (const std::exception&) {
        return "—";
    }
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string((s % 3600) / 60) + " min";
}

long long numero(const std::string& s) {
    try {
        return std::stoll(s);
    } catch (const std::exception&) {
        return 0;
    }
}

// Head per hour of the day as bars, drawn on the server.
std::string graficoHoras(const Resultado& porHora) {
    long long cabecas[24] = {};
    long long maximo = 1;
    for (std::size_t i = 0; i < porHora.linhas.size(); ++i) {
        const long long h = numero(porHora.valor(i, "hora"));
        if (h < 0 || h > 23) continue;
        cabecas[h] = numero(porHora.valor(i, "cabecas"));
        maximo = std::max(maximo, cabecas[h]);
    }
    const int largura = 24 * 26 + 10, altura = 150, base = 125;
    std::string svg = "<svg id=\"grafico-horas\" role=\"img\" aria-label=\"Cabeças por hora\" "
                      "width=\"100%\" viewBox=\"0 0 " + std::to_string(largura) + " " + std::to_string(altura) +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" font-size=\"10\">";
    svg += "<line x1=\"4\" y1=\"" + std::to_string(base) + "\" x2=\"" + std::to_string(largura - 4) +
           "\" y2=\"" + std::to_string(base) + "\" stroke=\"#888\"/>";
    for (int h = 0; h < 24; ++h) {
        const int x = 8 + h * 26;
        const int alto = static_cast<int>(cabecas[h] * 100 / maximo);
        if (cabecas[h] > 0) {
            svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(base - alto) +
                   "\" width=\"20\" height=\"" + std::to_string(alto) +
                   "\" fill=\"#2e7d4f\"><title>" + std::to_string(h) + "h: " +
                   std::to_string(cabecas[h]) + " cabeças</title></rect>";
            svg += "<text x=\"" + std::to_string(x + 10) + "\" y=\"" +
                   std::to_string(base - alto - 3) + "\" text-anchor=\"middle\">" +
                   std::to_string(cabecas[h]) + "</text>";
        }
        svg += "<text x=\"" + std::to_string(x + 10) + "\" y=\"" + std::to_string(base + 14) +
               "\" text-anchor=\"middle\" fill=\"#555\">" + std::to_string(h) + "</text>";
    }
    return svg + "</svg>";
}

std::string barra(long long feito, long long total) {
    const long long pct = total > 0 ? std::min<long long>(100, feito * 100 / total) : 0;
    return "<svg width=\"100\" height=\"14\" xmlns=\"http://www.w3.org/2000/svg\">"
           "<rect width=\"100\" height=\"14\" fill=\"#e4e4e4\"/><rect width=\"" +
           std::to_string(pct) + "\" height=\"14\" fill=\"" +
           (feito >= total && total > 0 ? "#1a7f2e" : "#3d8bd4") + "\"/></svg>";
}

const std::map<std::string, std::string>& nomesTipos() {
    static const std::map<std::string, std::string> nomes = {
        {"FALHA", "Confirmação falhou"},        {"PLATAFORMA", "Plataforma"},
        {"ETIQUETA", "Etiqueta"},               {"LEITOR_PERDIDO", "Leitor perdido"},
        {"ESTADO", "Banco de dados"},           {"BANCO_RECONECTADO", "Banco reconectado"},
        {"CONFIRMADO", "CONFIRMADO!"},          {"RECUSADO", "Recusado"},
        {"LEITOR_VOLTOU", "Leitor de volta"}};
    return nomes;
}

std::string nomeTipo(const std::string& tipo) {
    const auto it = nomesTipos().find(tipo);
    return it == nomesTipos().end() ? tipo : it->second;
}

std::string tabela(const Resultado& r, const std::vector<std::pair<std::string, std::string>>& colunas,
                   const std::string& vazio) {
    if (r.linhas.empty()) return "<p class=\"desligado\">" + escapar(vazio) + "</p>";
    std::string h = "<table><tr>";
    for (const auto& [coluna, titulo] : colunas) h += "<th>" + escapar(titulo) + "</th>";
    h += "</tr>";
    for (std::size_t i = 0; i < r.linhas.size(); ++i) {
        h += "<tr>";
        for (const auto& [coluna, titulo] : colunas) {
            const std::string v = r.valor(i, coluna);
            h += v.size() > 80 ? "<td><pre>" + escapar(v) + "</pre></td>" : td(v);
        }
        h += "</tr>";
    }
    return h + "</table>";
}

}  // namespace

const char* script() {
    return R"((function () {
  var alvo = document.getElementById('linha-agora');
  var estado = document.getElementById('conexao');
  var fonte = new EventSource('/eventos?v=' + alvo.getAttribute('data-versao'));
  fonte.addEventListener('linha', function (e) {
    alvo.innerHTML = e.data;
    alvo.setAttribute('data-versao', e.lastEventId);
  });
  fonte.onerror = function () { estado.textContent = 'Reconectando...'; };
  fonte.onopen = function () { estado.textContent = ''; };
})();
)";
}

std::string escapar(const std::string& texto) {
    std::string s;
    s.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            case '\'': s += "&#39;"; break;
            default: s += c;
        }
    }
    return s;
}

std::string linhaAgora(const LinhaAgora& a) {
    if (!a.erro.empty())
        return "<div class=\"aviso\">Sem conexão com o banco de dados: " + escapar(a.erro) +
               "</div>";
    long long hoje = 0;
    for (std::size_t i = 0; i < a.porLinha.linhas.size(); ++i) hoje += numero(a.porLinha.valor(i, "cabecas"));
    std::string h = "<p class=\"desligado\">Atualizado às <span id=\"atualizado\">" + escapar(a.agora) +
                    "</span></p><div class=\"grade\">";

    h += "<section class=\"quadro\"><h2>Cabeças hoje</h2><div class=\"grande\" id=\"cabecas-hoje\">" +
         std::to_string(hoje) + "</div><table><tr><th>Linha</th><th class=\"n\">Cabeças</th></tr>";
    for (std::size_t i = 0; i < a.porLinha.linhas.size(); ++i)
        h += "<tr>" + td(a.porLinha.valor(i, "linha")) + td(a.porLinha.valor(i, "cabecas"), true) + "</tr>";
    h += "</table><h2>Por estação</h2><table id=\"estacoes\"><tr><th>Estação</th><th class=\"n\">Cabeças hoje</th>"
         "<th>Última confirmação</th><th>Há</th></tr>";
    for (std::size_t i = 0; i < a.porEstacao.linhas.size(); ++i)
        h += "<tr>" + td(a.porEstacao.valor(i, "estacao")) + td(a.porEstacao.valor(i, "cabecas"), true) +
             td(a.porEstacao.valor(i, "ultima").empty() ? "—" : a.porEstacao.valor(i, "ultima")) +
             td(duracao(a.porEstacao.valor(i, "segundos"))) + "</tr>";
    h += "</table></section>";

    h += "<section class=\"quadro\"><h2>Cabeças por hora</h2><p>Últimos 60 minutos: <span class=\"grande\" "
         "id=\"ultimos60\">" + std::to_string(a.ultimos60) + "</span></p>" + graficoHoras(a.porHora) +
         "</section>";

    h += "<section class=\"quadro\"><h2>Lotes da escala de hoje</h2><table id=\"lotes\"><tr><th>Seq.</th>"
         "<th>Lote</th><th>Destino</th><th class=\"n\">Confirmados</th><th></th></tr>";
    for (std::size_t i = 0; i < a.lotes.linhas.size(); ++i) {
        const long long feitos = numero(a.lotes.valor(i, "confirmados"));
        const long long total = numero(a.lotes.valor(i, "cabecas"));
        h += "<tr>" + td(a.lotes.valor(i, "sequencia")) + "<td><a href=\"/lote?id=" +
             escapar(a.lotes.valor(i, "id_lote_abate")) + "\">" + escapar(a.lotes.valor(i, "nr_lote")) +
             "</a> (" + escapar(a.lotes.valor(i, "numero_lote")) + ")</td>" + td(a.lotes.valor(i, "destino")) +
             td(std::to_string(feitos) + " - " + std::to_string(total), true) + "<td>" + barra(feitos, total) +
             "</td></tr>";
    }
    if (a.lotes.linhas.empty()) h += "<tr><td colspan=\"5\">Nenhum lote na escala de hoje.</td></tr>";
    h += "</table></section>";

    h += "<section class=\"quadro\"><h2>Recusas nos últimos 60 minutos</h2>" +
         tabela(a.recusas, {{"texto", "Mensagem"}, {"campo", "Campo"}, {"vezes", "Vezes"}, {"ultima", "Última"}},
                "Nenhuma recusa.") +
         "<h2>Falhas nos últimos 60 minutos</h2>";
    if (a.falhas.linhas.empty()) {
        h += "<p class=\"desligado\">Nenhuma falha.</p>";
    } else {
        h += "<table><tr><th>Estação</th><th>Falha</th><th class=\"n\">Vezes</th><th>Última</th><th>Texto</th></tr>";
        for (std::size_t i = 0; i < a.falhas.linhas.size(); ++i)
            h += "<tr>" + td(a.falhas.valor(i, "estacao")) + td(nomeTipo(a.falhas.valor(i, "tipo"))) +
                 td(a.falhas.valor(i, "vezes"), true) + td(a.falhas.valor(i, "ultima")) +
                 td(a.falhas.valor(i, "ultimo_texto")) + "</tr>";
        h += "</table>";
    }
    h += "</section>";

    h += "<section class=\"quadro\"><h2>Linha de estado das estações</h2>";
    if (a.saude.linhas.empty()) h += "<p class=\"desligado\">Nenhuma estação informou seu estado.</p>";
    std::string estacao;
    for (std::size_t i = 0; i < a.saude.linhas.size(); ++i) {
        if (a.saude.valor(i, "estacao") != estacao) {
            if (!estacao.empty()) h += "</ul>";
            estacao = a.saude.valor(i, "estacao");
            h += "<h3>" + escapar(estacao) + "</h3><ul>";
        }
        const std::string classe = classeEstado(a.saude.valor(i, "estado"));
        h += "<li><span class=\"lamp " + classe + "\"></span>" + escapar(a.saude.valor(i, "texto")) +
             " <span class=\"desligado\">(" + escapar(a.saude.valor(i, "momento")) + ")</span></li>";
    }
    if (!estacao.empty()) h += "</ul>";
    h += "</section></div>";
    return h;
}

std::string inicio(const std::string& fragmento, long long versao) {
    const std::string script = "<script src=\"/painel.js\"></script>";
    return pagina("Linha agora",
                  "<h1>Linha agora <span id=\"conexao\" class=\"alerta\"></span></h1><div id=\"linha-agora\" "
                  "data-versao=\"" + std::to_string(versao) + "\">" + fragmento + "</div>",
                  {}, script);
}

std::string historia(const Historia& h) {
    const Resultado& r = h.registro;
    std::string s = "<section class=\"quadro historia\"><h2>Registro de abate " +
                    escapar(r.valor(0, "id_registro_abate")) + " — sequência " +
                    escapar(r.valor(0, "sequencia_abate")) + " em " + escapar(r.valor(0, "data_abate")) +
                    "</h2><table class=\"registro\">";
    const std::vector<std::pair<std::string, std::string>> campos = {
        {"data_abate", "Data de abate"}, {"empresa", "Empresa"}, {"sequencia_abate", "Sequência"},
        {"numero_brinco", "Brinco"}, {"leitura_brinco", "Brinco lido ou digitado"},
        {"cracha", "Crachá"}, {"tag_rfid", "Identificador RFID"}, {"nr_lote", "Lote"},
        {"numero_lote", "Número do lote"}, {"destino_lote", "Destino do lote"}, {"sexo", "Sexo"},
        {"idade", "Idade"}, {"idade_meses", "Idade (meses)"}, {"raca", "Raça"},
        {"genero", "Gênero"}, {"resultado_classificacao", "Classificação"},
        {"procedencia_calha", "Procedência na calha"}, {"linha_abate", "Linha de abate"},
        {"carimbo_recebimento", "Carimbo (recebimento)"}, {"tipificacao", "Tipificação"},
        {"qualidade", "Qualidade"}, {"data_registro", "Registrado em"}, {"usuario", "Usuário"}};
    for (const auto& [coluna, titulo] : campos) {
        std::string valor = escapar(r.valor(0, coluna));
        if (coluna == "nr_lote")
            valor = "<a href=\"/lote?id=" + escapar(r.valor(0, "id_lote_abate")) + "\">" + valor + "</a>";
        s += "<tr><th>" + escapar(titulo) + "</th><td>" + valor + "</td></tr>";
    }
    s += "</table><h2>DIA e GTA</h2>" +
         tabela(h.dia, {{"numero_dia", "DIA"}, {"sexo", "Sexo"}, {"idade_meses", "Idade (meses)"},
                        {"nascimento", "Nascimento"}, {"raca", "Raça"}, {"dia_desclassificado", "DIA desclassificado"},
                        {"numero_gta", "GTA"}, {"serie", "Série"}, {"uf", "UF"}, {"emissao", "Emissão"},
                        {"gta_desclassificada", "GTA desclassificada"}},
                "Sem DIA (pseudo brinco).") +
         "<h2>Histórico de desclassificação</h2>" +
         tabela(h.desclassificacoes, {{"origem", "Origem"}, {"motivo", "Motivo"}, {"descricao", "Descrição"},
                                      {"resultado", "Resultado"}, {"ponto_controle", "Ponto"}, {"data", "Data"}},
                "Nenhuma desclassificação.") +
         "<h2>Eventos da estação</h2>" +
         tabela(h.eventos, {{"momento", "Quando"}, {"estacao", "Estação"}, {"tipo", "Evento"},
                            {"duracao_ms", "F12 até CONFIRMADO! (ms)"}, {"texto", "Texto"}},
                "Nenhum evento registrado pela estação.") +
         "<h2>Integração com a plataforma</h2>" +
         tabela(h.integracao, {{"data_hora", "Quando"}, {"nome_recurso", "Recurso"}, {"situacao", "Situação"},
                               {"mensagem_retorno", "Mensagem"}, {"texto_enviado", "Enviado"},
                               {"texto_retornado", "Retorno"}},
                "Nenhum envio à plataforma.") +
         "</section>";
    return s;
}

std::string busca(const std::string& chave, const Resposta& resposta) {
    const Achados& achados = resposta.achados;
    std::string corpo = "<h1>Rastreio</h1>";
    if (!achados.erro.empty()) {
        corpo += "<div class=\"aviso\" id=\"resultado\">" + escapar(achados.erro) + "</div>";
        return pagina("Rastreio", corpo, chave);
    }
    if (achados.registros.empty() && achados.lotes.empty()) {
        corpo += "<p id=\"resultado\">Nada encontrado para <b>" + escapar(chave) + "</b>.</p>";
        return pagina("Rastreio", corpo, chave);
    }
    const std::size_t n = achados.registros.size();
    corpo += "<p id=\"resultado\">Busca por <b>" + escapar(chave) + "</b>" +
             (achados.tipoChave.empty() ? "" : " (" + escapar(achados.tipoChave) + ")") + ": " +
             (n > Consultas::kMaximoListados
                  ? "mais de " + std::to_string(Consultas::kMaximoListados) +
                        " animais; os mais recentes abaixo"
                  : std::to_string(n) + (n == 1 ? " animal" : " animais")) +
             ".</p>";
    for (const Lote& l : resposta.lotes) {
        const Resultado& c = l.cabecalho;
        corpo += "<p>Lote <a class=\"lote\" href=\"/lote?id=" + escapar(c.valor(0, "id_lote_abate")) + "\">" +
                 escapar(c.valor(0, "nr_lote")) + "</a> de " + escapar(c.valor(0, "data")) + " (" +
                 escapar(c.valor(0, "confirmados")) + " - " + escapar(c.valor(0, "cabecas")) + ")</p>";
    }
    if (resposta.historia) return pagina("Rastreio", corpo + historia(*resposta.historia), chave);
    const Resultado& r = resposta.lista;
    if (!r.linhas.empty()) {
        corpo += "<table id=\"animais\"><tr><th>Data de abate</th><th>Sequência</th><th>Lote</th><th>Brinco</th>"
                 "<th>Crachá</th><th>RFID</th><th>Classificação</th></tr>";
        for (std::size_t i = 0; i < r.linhas.size(); ++i)
            corpo += "<tr>" + td(r.valor(i, "data_abate")) + "<td><a href=\"/rastreio?id=" +
                     escapar(r.valor(i, "id_registro_abate")) + "\">" + escapar(r.valor(i, "sequencia_abate")) +
                     "</a></td>" + td(r.valor(i, "nr_lote")) + td(r.valor(i, "numero_brinco")) +
                     td(r.valor(i, "cracha")) + td(r.valor(i, "tag_rfid")) +
                     td(r.valor(i, "resultado_classificacao")) + "</tr>";
        corpo += "</table>";
    }
    return pagina("Rastreio", corpo, chave);
}

std::string lote(const Lote& l) {
    const Resultado& c = l.cabecalho;
    std::string corpo = "<h1>Lote " + escapar(c.valor(0, "nr_lote")) + " (" + escapar(c.valor(0, "numero_lote")) +
                        ") de " + escapar(c.valor(0, "data")) + "</h1><p>Destino: " +
                        escapar(c.valor(0, "destino")) + " · Sequência na escala: " +
                        escapar(c.valor(0, "sequencia")) + " · Confirmados: <span id=\"confirmados\">" +
                        escapar(c.valor(0, "confirmados")) + "</span> - " + escapar(c.valor(0, "cabecas")) +
                        " · GTA: " + escapar(c.valor(0, "gtas")) + "</p><p><a id=\"csv\" href=\"/lote.csv?id=" +
                        escapar(c.valor(0, "id_lote_abate")) + "\">Exportar CSV</a></p>";
    corpo += "<table id=\"animais\"><tr><th>Sequência</th><th>Brinco</th><th>Crachá</th><th>RFID</th><th>DIA</th>"
             "<th>Sexo</th><th>Idade</th><th>Raça</th><th>Classificação</th><th>Registrado em</th></tr>";
    for (std::size_t i = 0; i < l.animais.linhas.size(); ++i)
        corpo += "<tr><td><a href=\"/rastreio?id=" + escapar(l.animais.valor(i, "id_registro_abate")) + "\">" +
                 escapar(l.animais.valor(i, "sequencia_abate")) + "</a></td>" +
                 td(l.animais.valor(i, "numero_brinco")) + td(l.animais.valor(i, "cracha")) +
                 td(l.animais.valor(i, "tag_rfid")) + td(l.animais.valor(i, "numero_dia")) +
                 td(l.animais.valor(i, "sexo")) + td(l.animais.valor(i, "idade")) + td(l.animais.valor(i, "raca")) +
                 td(l.animais.valor(i, "resultado_classificacao")) + td(l.animais.valor(i, "data_registro")) +
                 "</tr>";
    if (l.animais.linhas.empty()) corpo += "<tr><td colspan=\"10\">Nenhum animal confirmado.</td></tr>";
    return pagina("Lote " + c.valor(0, "nr_lote"), corpo + "</table>");
}

std::string erro(const std::string& titulo, const std::string& texto) {
    return pagina(titulo, "<h1>" + escapar(titulo) + "</h1><div class=\"aviso\">" + escapar(texto) + "</div>");
}

std::string csvLote(const Lote& l) {
    auto campo = [](const std::string& v) {
        // A text a spreadsheet would run as a formula is kept as text.
        const std::string seguro =
            !v.empty() && std::string("=+@\t\r").find(v[0]) != std::string::npos ? "'" + v : v;
        if (seguro.find_first_of(";\"\r\n") == std::string::npos) return seguro;
        std::string s = "\"";
        for (char c : seguro) s += c == '"' ? std::string("\"\"") : std::string(1, c);
        return s + "\"";
    };
    const std::vector<std::pair<std::string, std::string>> colunas = {
        {"sequencia_abate", "Sequência"}, {"numero_brinco", "Brinco"}, {"cracha", "Crachá"},
        {"tag_rfid", "RFID"}, {"numero_dia", "DIA"}, {"sexo", "Sexo"}, {"idade", "Idade"},
        {"raca", "Raça"}, {"resultado_classificacao", "Classificação"}, {"data_registro", "Registrado em"}};
    std::string csv = "\xEF\xBB\xBF";
    for (std::size_t j = 0; j < colunas.size(); ++j) {
        if (j) csv += ';';
        csv += campo(colunas[j].second);
    }
    csv += "\r\n";
    for (std::size_t i = 0; i < l.animais.linhas.size(); ++i) {
        for (std::size_t j = 0; j < colunas.size(); ++j) {
            if (j) csv += ';';
            csv += campo(l.animais.valor(i, colunas[j].first));
        }
        csv += "\r\n";
    }
    return csv;
}

}  // namespace painel::paginas
