#!/usr/bin/python3
"""The line panel's push, measured from the outside: CLIENTS event streams of the home page
(/eventos, with the login and the TLS a browser uses, each on its own connection and thread) and
BROWSERS headless Chromium pages of the home page. The driver commits registrations of today, one
at a time, and takes for every client the time from the commit's INSERT being sent (the commit is
visible at the latest when it returns) to the first event whose "Cabeças hoje" counts it; for a
Chromium page, to the page's DOM showing it (a MutationObserver notes the time). After each commit
the station's event follows, as a station writes it, and the next commit waits until every client
has seen this one and a pause of 300-700 ms has passed.

  panel_push.py measure     prints the figures
  panel_push.py hold FILE   opens the clients and browsers and keeps them until FILE exists

Environment: PANEL_URL, PANEL_USER, PANEL_PASSWORD, PANEL_CA (the panel's certificate),
PUSH_DSN (libpq connection string, may write; measure only), PUSH_CLIENTS (50), PUSH_BROWSERS (1),
PUSH_COMMITS (100), PUSH_PANEL_LOGIN (the panel's database login: its sessions are counted).
"""
import base64
import os
import random
import re
import shutil
import ssl
import sys
import tempfile
import threading
import time
import urllib.parse
import http.client

CONTAGEM = re.compile(r'id="cabecas-hoje">(\d+)<')


def falhar(texto):
    print("FAILED: " + texto, flush=True)
    sys.exit(1)


def percentis(valores):
    if not valores:
        return "n/a"
    v = sorted(valores)
    p = lambda q: v[min(len(v) - 1, int(q * len(v)))]
    return "p50 %.0f ms, p95 %.0f ms, max %.0f ms (%d samples)" % (p(0.5), p(0.95), v[-1], len(v))


class Fluxo(threading.Thread):
    """One event stream of the home page: the time each head count was first seen."""

    def __init__(self, url, autorizacao, contexto):
        super().__init__(daemon=True)
        self.url, self.autorizacao, self.contexto = url, autorizacao, contexto
        self.vistos = {}
        self.erro = None
        self.aberto = threading.Event()

    def run(self):
        try:
            conexao = http.client.HTTPSConnection(self.url.hostname, self.url.port,
                                                  context=self.contexto, timeout=120)
            conexao.request("GET", "/eventos?v=0", headers={"Authorization": self.autorizacao,
                                                            "Accept": "text/event-stream"})
            resposta = conexao.getresponse()
            if resposta.status != 200:
                raise RuntimeError("HTTP %d" % resposta.status)
            dados = []
            while True:
                linha = resposta.readline()
                if not linha:
                    raise RuntimeError("stream closed by the panel")
                linha = linha.decode("utf-8").rstrip("\n")
                if linha.startswith("data: "):
                    dados.append(linha[6:])
                elif linha == "" and dados:
                    agora = time.time()
                    m = CONTAGEM.search("\n".join(dados))
                    dados = []
                    if m:
                        self.vistos.setdefault(int(m.group(1)), agora)
                        self.aberto.set()
        except Exception as erro:  # noqa: BLE001 - reported by the driver
            self.erro = str(erro)
            self.aberto.set()


OBSERVADOR = """
window.chegadas = {};
var alvo = document.getElementById('linha-agora');
var anotar = function () {
  var c = document.getElementById('cabecas-hoje');
  if (c && !(c.textContent in window.chegadas)) window.chegadas[c.textContent] = Date.now();
};
anotar();
new MutationObserver(anotar).observe(alvo, {childList: true, subtree: true});
"""


def navegadores(abertos, quantos, url, usuario, senha, pasta):
    if quantos == 0:
        return
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
    for i in range(quantos):
        opcoes = webdriver.ChromeOptions()
        opcoes.binary_location = "/usr/bin/chromium"
        for a in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--disable-dev-shm-usage", "--ignore-certificate-errors", "--window-size=1500,1100",
                  "--user-data-dir=" + os.path.join(pasta, "perfil%d" % i), "--lang=pt-BR"):
            opcoes.add_argument(a)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opcoes)
        abertos.append(driver)
        driver.set_page_load_timeout(30)
        driver.execute_cdp_cmd("Network.enable", {})
        token = base64.b64encode((usuario + ":" + senha).encode()).decode()
        driver.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                               {"headers": {"Authorization": "Basic " + token}})
        driver.get(url + "/")
        WebDriverWait(driver, 20).until(lambda d: d.find_elements(By.ID, "cabecas-hoje"))
        driver.execute_script(OBSERVADOR)


def abrir():
    base = os.environ["PANEL_URL"].rstrip("/")
    url = urllib.parse.urlparse(base)
    usuario, senha = os.environ["PANEL_USER"], os.environ["PANEL_PASSWORD"]
    autorizacao = "Basic " + base64.b64encode((usuario + ":" + senha).encode()).decode()
    contexto = ssl.create_default_context(cafile=os.environ["PANEL_CA"])
    fluxos = [Fluxo(url, autorizacao, contexto) for _ in range(int(os.environ.get("PUSH_CLIENTS", "50")))]
    for f in fluxos:
        f.start()
    for f in fluxos:
        if not f.aberto.wait(60) or f.erro:
            falhar("an event stream did not open: %s" % f.erro)
    pasta = tempfile.mkdtemp(prefix="zanto-panel-push.")
    paginas = []
    try:
        navegadores(paginas, int(os.environ.get("PUSH_BROWSERS", "1")), base, usuario, senha, pasta)
    except Exception:
        fechar(paginas, pasta)
        raise
    return fluxos, paginas, pasta


def fechar(paginas, pasta):
    for p in paginas:
        try:
            p.quit()
        except Exception:  # noqa: BLE001 - closing anyway
            pass
    shutil.rmtree(pasta, ignore_errors=True)


def medir(fluxos, paginas):
    import psycopg2
    banco = psycopg2.connect(os.environ["PUSH_DSN"])
    banco.autocommit = True
    cur = banco.cursor()
    cur.execute("SELECT id_lote_abate, codigo_empresa FROM zanto_pec.lote_abate l "
                "JOIN zanto_pec.ordem_compra_gado o USING (id_ordem_compra_gado) "
                "WHERE l.data = current_date::timestamp ORDER BY l.sequencia LIMIT 1")
    linha = cur.fetchone()
    if not linha:
        falhar("no lot on today's schedule")
    lote, empresa = linha
    cur.execute("SELECT count(*) FROM zanto_pec.registro_abate WHERE data_abate = current_date::timestamp")
    contagem = cur.fetchone()[0]
    cur.execute("SELECT COALESCE(max(sequencia_abate), 0) FROM zanto_pec.registro_abate "
                "WHERE data_abate = current_date::timestamp")
    sequencia = int(cur.fetchone()[0])
    commits = int(os.environ.get("PUSH_COMMITS", "100"))
    login = os.environ.get("PUSH_PANEL_LOGIN", "")
    atrasos, atrasosNavegador, idas, leitores = [], [], [], set()
    criados = []
    try:
        for i in range(commits):
            sequencia += 1
            contagem += 1
            enviado = time.time()
            cur.execute("""
                INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa,
                       numero_brinco, cracha, id_lote_abate, sequencia_abate, resultado_classificacao,
                       id_linha_abate, sexo)
                VALUES (nextval('zanto_pec.sq_registro_abate'), current_date, %s, %s, %s, %s, %s,
                        'EX', 1, 'M')
                RETURNING id_registro_abate""",
                        (empresa, "BENCH-PUSH-%06d" % sequencia, "P%05d" % (sequencia % 100000), lote,
                         sequencia))
            registro = cur.fetchone()[0]
            idas.append((time.time() - enviado) * 1000)
            criados.append(registro)
            # The station's event, written after its commit.
            cur.execute("INSERT INTO zanto_painel.evento_estacao (estacao, codigo_empresa, tipo, "
                        "id_registro_abate, id_lote_abate, sequencia_abate, duracao_ms) "
                        "VALUES ('BENCH-PUSH', %s, 'CONFIRMADO', %s, %s, %s, 200)",
                        (empresa, registro, lote, sequencia))
            limite = time.time() + 10
            while time.time() < limite:
                if all(contagem in f.vistos or f.erro for f in fluxos):
                    break
                time.sleep(0.002)
            for f in fluxos:
                if f.erro:
                    falhar("an event stream ended: " + f.erro)
                if contagem not in f.vistos:
                    falhar("commit %d did not reach a client within 10 s" % (i + 1))
                atrasos.append((f.vistos[contagem] - enviado) * 1000)
            for p in paginas:
                chegada = None
                while chegada is None and time.time() < limite:
                    chegada = p.execute_script("return window.chegadas['%d'] || null;" % contagem)
                    if chegada is None:
                        time.sleep(0.01)
                if chegada is None:
                    falhar("commit %d did not reach a Chromium page within 10 s" % (i + 1))
                atrasosNavegador.append(chegada - enviado * 1000)
            if login and i % 10 == 0:
                cur.execute("SELECT pid FROM pg_stat_activity WHERE usename = %s", (login,))
                leitores.update(r[0] for r in cur.fetchall())
            time.sleep(random.uniform(0.3, 0.7))
    finally:
        if criados:
            cur.execute("DELETE FROM zanto_painel.evento_estacao WHERE estacao = 'BENCH-PUSH'")
            cur.execute("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = ANY(%s)",
                        (criados,))
        banco.close()
    print("commits: %d; the INSERT's own round trip: %s" % (commits, percentis(idas)))
    print("commit to event, %d event streams: %s" % (len(fluxos), percentis(atrasos)))
    if paginas:
        print("commit to page, %d Chromium page(s): %s" % (len(paginas), percentis(atrasosNavegador)))
    todos = atrasos + atrasosNavegador
    print("commit to client, all %d clients: %s; within 1 s: %.1f%%" % (
        len(fluxos) + len(paginas), percentis(todos),
        100.0 * sum(1 for a in todos if a <= 1000) / max(1, len(todos))))
    if login:
        print("database sessions of the panel's login seen during the run: %d" % len(leitores))


def main():
    modo = sys.argv[1] if len(sys.argv) > 1 else ""
    if modo not in ("measure", "hold") or (modo == "hold" and len(sys.argv) < 3):
        print(__doc__)
        sys.exit(2)
    fluxos, paginas, pasta = abrir()
    try:
        print("%d event streams and %d Chromium page(s) open" % (len(fluxos), len(paginas)), flush=True)
        if modo == "measure":
            medir(fluxos, paginas)
        else:
            while not os.path.exists(sys.argv[2]):
                for f in fluxos:
                    if f.erro:
                        falhar("an event stream ended: " + f.erro)
                time.sleep(0.2)
    finally:
        fechar(paginas, pasta)


if __name__ == "__main__":
    main()
