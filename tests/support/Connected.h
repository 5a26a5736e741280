#pragma once

#include <gtest/gtest.h>

#include "host/Library.h"
#include "support/TestDatabase.h"

namespace zanto::teste {

// A fresh database and the library connected to it through DBSyncXE, as the host does.
class Conectado : public ::testing::Test {
protected:
    void SetUp() override {
        Library::instancia().iniciar();
        Library::instancia().DBSyncXE(banco.textoConexao());
    }
    void TearDown() override { Library::instancia().LibExit(); }

    TestDatabase banco;
};

}  // namespace zanto::teste
