// Test entry point: a QApplication on the offscreen platform, except when GoogleTest only lists
// the tests (test discovery runs at build time, without the test environment).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    bool soListar = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) soListar = true;
    ::testing::InitGoogleTest(&argc, argv);
    if (soListar) return RUN_ALL_TESTS();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication aplicacao(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
