#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "data/GlobalLibrary.h"
#include "system/Query.h"
#include "support/Connected.h"

namespace zanto::teste {

// The contents of a file once they amount to at least `bytes` (or after 15 s): for what another
// process writes.
inline std::string esperarConteudo(const std::string& arquivo, std::size_t bytes) {
    std::string conteudo;
    for (int i = 0; i < 300; ++i) {
        std::ifstream entrada(arquivo, std::ios::binary);
        conteudo.assign(std::istreambuf_iterator<char>(entrada), {});
        if (conteudo.size() >= bytes) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return conteudo;
}

// A connected library on a fresh demo database, at the demo station, with a scratch folder for
// the device files labels are written to.
class Etiquetas : public Conectado {
  protected:
    void SetUp() override {
        setenv("ClientName", "DEMO-STATION", 1);
        Conectado::SetUp();
        char modelo[] = "/tmp/zanto-labels.XXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
    }
    void TearDown() override {
        std::error_code erro;
        std::filesystem::remove_all(pasta, erro);
        Conectado::TearDown();
        unsetenv("ClientName");
    }

    std::string caminho(const std::string& nome) const { return pasta + "/" + nome; }

    static std::string ler(const std::string& arquivo) {
        std::ifstream entrada(arquivo, std::ios::binary);
        return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    }
    static bool existe(const std::string& arquivo) { return std::filesystem::exists(arquivo); }

    // A layout row; the texts go in dollar-quoted, so they may hold any quote.
    void criarLayout(int id, const std::string& sql, int novoLayout = 0,
                     const std::vector<std::string>& modelos = {}) const {
        auto texto = [](const std::string* t) { return t ? "$t$" + *t + "$t$" : "NULL"; };
        auto modelo = [&](std::size_t i) {
            return texto(i < modelos.size() ? &modelos[i] : nullptr);
        };
        banco.admin(
            "INSERT INTO zanto_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, "
            "sql, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES (" +
            std::to_string(id) + ", 'TESTE', 1, " + std::to_string(novoLayout) + ", " +
            texto(&sql) + ", " + modelo(0) + ", " + modelo(1) + ", " + modelo(2) + ")");
    }

    // True when the layout's usage has been stamped; clears the stamp for the next check.
    bool marcado(int id) const {
        Query q(conexaoPrincipal(),
                "SELECT data_utilizacao FROM zanto_ven.layout_exp WHERE id_layout_exp = :id");
        q.bind("id", Value(id));
        const bool sim = !q.abrir().valor(0).isNull();
        Query limpar(conexaoPrincipal(),
                     "UPDATE zanto_ven.layout_exp SET data_utilizacao = NULL "
                     "WHERE id_layout_exp = :id");
        limpar.bind("id", Value(id));
        limpar.executar();
        return sim;
    }

    std::string pasta;
};

}  // namespace zanto::teste
