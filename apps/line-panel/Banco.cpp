#include "Banco.h"

#include <libpq-fe.h>

namespace painel {

std::size_t Resultado::indice(const std::string& coluna) const {
    for (std::size_t i = 0; i < colunas.size(); ++i)
        if (colunas[i] == coluna) return i;
    throw std::logic_error("coluna ausente: " + coluna);
}

std::string Resultado::valor(std::size_t linha, const std::string& coluna) const {
    const Campo& c = linhas.at(linha).at(indice(coluna));
    return c ? *c : std::string();
}

bool Resultado::nulo(std::size_t linha, const std::string& coluna) const {
    return !linhas.at(linha).at(indice(coluna));
}

Banco::Banco(const Configuracao& configuracao) : configuracao_(configuracao) {}

Banco::~Banco() {
    for (pg_conn* c : livres_) PQfinish(c);
}

pg_conn* Banco::tomar() {
    {
        std::lock_guard trava(mutex_);
        while (!livres_.empty()) {
            pg_conn* c = livres_.back();
            livres_.pop_back();
            if (PQstatus(c) == CONNECTION_OK) return c;
            PQfinish(c);
        }
    }
    const char* chaves[] = {"host",     "port",    "dbname",
                            "user",     "password", "target_session_attrs",
                            "connect_timeout", "application_name", "options",
                            "client_encoding", nullptr};
    const char* valores[] = {configuracao_.bancoHost.c_str(),
                             configuracao_.bancoPorta.c_str(),
                             configuracao_.bancoNome.c_str(),
                             configuracao_.bancoUsuario.c_str(),
                             configuracao_.bancoSenha.c_str(),
                             "prefer-standby",
                             "5",
                             "zanto-panel",
                             // No parallel workers: the panel's reads are index lookups of a
                             // few rows, where starting workers costs more than it saves (a
                             // badge's estimated thousands of rows tipped the search to them).
                             "-c default_transaction_read_only=on -c statement_timeout=10000 "
                             "-c max_parallel_workers_per_gather=0",
                             "UTF8",
                             nullptr};
    pg_conn* c = PQconnectdbParams(chaves, valores, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        std::string erro = c ? PQerrorMessage(c) : "sem memória";
        PQfinish(c);
        throw ErroBanco("sem conexão com o banco de dados: " + erro);
    }
    return c;
}

void Banco::devolver(pg_conn* c) {
    std::lock_guard trava(mutex_);
    if (livres_.size() < 16 && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE)
        livres_.push_back(c);
    else
        PQfinish(c);
}

Resultado Banco::consultar(const std::string& sql, const std::vector<Campo>& parametros) {
    pg_conn* c = tomar();
    std::vector<const char*> valores;
    for (const Campo& p : parametros) valores.push_back(p ? p->c_str() : nullptr);
    PGresult* r = PQexecParams(c, sql.c_str(), static_cast<int>(valores.size()), nullptr,
                               valores.data(), nullptr, nullptr, 0);
    const ExecStatusType estado = PQresultStatus(r);
    if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK) {
        std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        devolver(c);
        throw ErroBanco(erro);
    }
    Resultado resultado;
    const int colunas = PQnfields(r), linhas = PQntuples(r);
    for (int j = 0; j < colunas; ++j) resultado.colunas.emplace_back(PQfname(r, j));
    resultado.linhas.reserve(static_cast<std::size_t>(linhas));
    for (int i = 0; i < linhas; ++i) {
        Linha linha;
        linha.reserve(static_cast<std::size_t>(colunas));
        for (int j = 0; j < colunas; ++j)
            linha.push_back(PQgetisnull(r, i, j) ? Campo() : Campo(PQgetvalue(r, i, j)));
        resultado.linhas.push_back(std::move(linha));
    }
    PQclear(r);
    devolver(c);
    return resultado;
}

}  // namespace painel
