#!/usr/bin/python3
"""Drives the line panel in headless Chromium (Debian's chromium + chromium-driver, WebDriver).

  panel_browser.py test          a person's visit: login, a confirmation of a real station seen
                                 on the home page within 2 s without reload, its trace, its lot,
                                 the lot's CSV against the page and the database; a wrong
                                 password refused
  panel_browser.py screenshots DIR   the home page and a trace answer as PNG files

Environment: PANEL_URL, PANEL_USER, PANEL_PASSWORD; for "test" also PANEL_SCAN (a FIFO whose
lines reach the station's reader), PANEL_TAG, PANEL_BADGE and PANEL_SQL (a command that runs
its SQL argument as the database superuser and prints the rows); for "screenshots" PANEL_SEARCH.
"""
import base64
import csv
import io
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

URL = os.environ["PANEL_URL"].rstrip("/")


def falhar(texto):
    print("FAILED: " + texto)
    sys.exit(1)


def navegador(pasta_perfil, pasta_downloads):
    opcoes = webdriver.ChromeOptions()
    opcoes.binary_location = "/usr/bin/chromium"
    for a in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              "--disable-dev-shm-usage", "--ignore-certificate-errors", "--window-size=1500,1100",
              "--user-data-dir=" + pasta_perfil, "--lang=pt-BR"):
        opcoes.add_argument(a)
    opcoes.add_experimental_option("prefs", {"download.default_directory": pasta_downloads,
                                             "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opcoes)
    driver.set_page_load_timeout(20)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": pasta_downloads})
    return driver


def entrar(driver, usuario, senha):
    """HTTP Basic credentials on every request of the page (what the browser's login box sends)."""
    token = base64.b64encode((usuario + ":" + senha).encode()).decode()
    driver.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                           {"headers": {"Authorization": "Basic " + token}})


def sql(comando):
    return subprocess.run(os.environ["PANEL_SQL"].split() + [comando], check=True,
                          capture_output=True, text=True).stdout.strip()


def status_sem_navegador(usuario, senha):
    contexto = ssl.create_default_context()
    contexto.check_hostname = False
    contexto.verify_mode = ssl.CERT_NONE
    pedido = urllib.request.Request(URL + "/")
    pedido.add_header("Authorization", "Basic " + base64.b64encode(
        (usuario + ":" + senha).encode()).decode())
    inicio = time.monotonic()
    try:
        with urllib.request.urlopen(pedido, context=contexto, timeout=10) as resposta:
            return resposta.status, time.monotonic() - inicio
    except urllib.error.HTTPError as erro:
        return erro.code, time.monotonic() - inicio


def cabecas(driver):
    """The home page's head count, read in one script call: the live update replaces the element,
    so a handle found first could be stale by the time its text is read."""
    texto = driver.execute_script(
        "var e = document.getElementById('cabecas-hoje'); return e ? e.textContent : null;")
    try:
        return int(texto.strip())
    except (AttributeError, ValueError):
        return None


def teste(driver, downloads):
    usuario, senha = os.environ["PANEL_USER"], os.environ["PANEL_PASSWORD"]
    tag, badge = os.environ["PANEL_TAG"], os.environ["PANEL_BADGE"]

    # Without a login nothing is shown.
    driver.get(URL + "/")
    if "linha-agora" in driver.page_source or "cabecas-hoje" in driver.page_source:
        falhar("a page was shown without login")

    entrar(driver, usuario, senha)
    driver.get(URL + "/")
    WebDriverWait(driver, 10).until(lambda d: d.find_elements(By.ID, "cabecas-hoje"))
    antes = cabecas(driver)
    if antes is None:
        falhar("the home page shows no head count")
    driver.execute_script("window.semRecarregar = 'sim';")

    # The station confirms: its reader gets the ear tag, the badge and the confirmation code.
    with open(os.environ["PANEL_SCAN"], "w") as leitor:
        leitor.write(tag + "\n" + badge + "\n900000\n")
    limite = time.monotonic() + 60
    registro = ""
    while not registro and time.monotonic() < limite:
        registro = sql("SELECT id_registro_abate FROM zanto_pec.registro_abate "
                       "WHERE numero_brinco = '" + tag + "'")
        if not registro:
            time.sleep(0.02)
    if not registro:
        falhar("the station did not confirm the animal")
    gravado = time.monotonic()
    try:
        WebDriverWait(driver, 5, poll_frequency=0.05).until(
            lambda d: cabecas(d) == antes + 1)
    except Exception:
        falhar("the confirmation did not reach the home page within 5 s; the page shows %s heads "
               "(version %s, connection %r), the database %s today" % (
                   cabecas(driver),
                   driver.find_element(By.ID, "linha-agora").get_attribute("data-versao"),
                   driver.find_element(By.ID, "conexao").text,
                   sql("SELECT count(*) FROM zanto_pec.registro_abate "
                       "WHERE data_abate = current_date::timestamp")))
    atraso = time.monotonic() - gravado
    print("commit seen in the browser after %.0f ms" % (atraso * 1000))
    if atraso > 2.0:
        falhar("the confirmation took %.2f s to reach the home page (limit 2 s)" % atraso)
    if driver.execute_script("return window.semRecarregar;") != "sim":
        falhar("the home page was reloaded")

    # Its trace, by the ear tag typed into the search box.
    caixa = driver.find_element(By.ID, "busca")
    caixa.send_keys(tag)
    caixa.submit()
    WebDriverWait(driver, 10).until(lambda d: d.find_elements(By.CSS_SELECTOR, ".historia"))
    historia = driver.find_element(By.CSS_SELECTOR, ".historia").text
    for esperado in (tag, badge, "Registro de abate " + registro, "CONFIRMADO", "Eventos da estação"):
        if esperado not in historia:
            falhar("the trace lacks " + esperado)

    # Its lot, and the lot's CSV against the page and the database.
    driver.find_element(By.CSS_SELECTOR, ".historia table.registro a").click()
    WebDriverWait(driver, 10).until(lambda d: d.find_elements(By.ID, "csv"))
    linhas_pagina = [[c.text for c in tr.find_elements(By.TAG_NAME, "td")]
                     for tr in driver.find_elements(By.CSS_SELECTOR, "#animais tr")[1:]]
    driver.find_element(By.ID, "csv").click()
    arquivo = None
    limite = time.monotonic() + 15
    while time.monotonic() < limite:
        prontos = [n for n in os.listdir(downloads) if n.endswith(".csv")]
        if prontos:
            arquivo = os.path.join(downloads, prontos[0])
            break
        time.sleep(0.1)
    if not arquivo:
        falhar("the CSV was not downloaded")
    with open(arquivo, "rb") as f:
        bruto = f.read()
    if not bruto.startswith(b"\xef\xbb\xbf"):
        falhar("the CSV has no UTF-8 byte-order mark")
    linhas_csv = list(csv.reader(io.StringIO(bruto[3:].decode("utf-8")), delimiter=";"))
    if linhas_csv[0][:3] != ["Sequência", "Brinco", "Crachá"]:
        falhar("CSV header: %r" % linhas_csv[0])
    if linhas_csv[1:] != linhas_pagina:
        falhar("the CSV rows differ from the lot page:\n%r\n%r" % (linhas_csv[1:], linhas_pagina))
    do_banco = sql("SELECT string_agg(r.sequencia_abate || ';' || r.numero_brinco || ';' || r.cracha, "
                   "' ' ORDER BY r.sequencia_abate, r.id_registro_abate) "
                   "FROM zanto_pec.registro_abate r JOIN zanto_pec.registro_abate x "
                   "ON x.id_lote_abate = r.id_lote_abate WHERE x.id_registro_abate = " + registro).split(" ")
    if [";".join(l[:3]) for l in linhas_csv[1:]] != do_banco:
        falhar("the CSV rows differ from the database:\n%r\n%r" % (linhas_csv[1:], do_banco))

    # A wrong password is refused, after a delay.
    entrar(driver, usuario, senha + "x")
    driver.get(URL + "/")
    if "cabecas-hoje" in driver.page_source:
        falhar("a wrong password was accepted")
    codigo, tempo = status_sem_navegador(usuario, senha + "x")
    if codigo != 401 or tempo < 0.9:
        falhar("wrong password: status %d after %.2f s (401 after a delay expected)" % (codigo, tempo))
    print("OK")


def telas(driver, pasta):
    entrar(driver, os.environ["PANEL_USER"], os.environ["PANEL_PASSWORD"])
    driver.get(URL + "/")
    WebDriverWait(driver, 10).until(lambda d: d.find_elements(By.ID, "cabecas-hoje"))
    time.sleep(0.5)
    driver.save_screenshot(os.path.join(pasta, "line-panel-home.png"))
    driver.get(URL + "/rastreio?q=" + urllib.parse.quote(os.environ["PANEL_SEARCH"]))
    WebDriverWait(driver, 10).until(lambda d: d.find_elements(By.CSS_SELECTOR, ".historia"))
    driver.save_screenshot(os.path.join(pasta, "line-panel-trace.png"))


def main():
    modo = sys.argv[1] if len(sys.argv) > 1 else ""
    if modo not in ("test", "screenshots"):
        print(__doc__)
        return 2
    perfil = tempfile.mkdtemp(prefix="zanto-panel-browser.")
    downloads = os.path.join(perfil, "downloads")
    os.makedirs(downloads)
    driver = None
    try:
        driver = navegador(os.path.join(perfil, "profile"), downloads)
        if modo == "test":
            teste(driver, downloads)
        else:
            telas(driver, sys.argv[2])
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(perfil, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
