// A program for the service to supervise in the wine tests.
//   probe run FILE NAME   appends "start" to FILE, holds the named mutex NAME and waits
//   probe alive NAME      exits 0 while a probe holding NAME runs, else 1
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "run") == 0) {
        const std::string mutex = std::string("Global\\probe_") + argv[3];
        if (!CreateMutexA(nullptr, FALSE, mutex.c_str())) return 2;
        FILE* f = std::fopen(argv[2], "a");
        if (!f) return 3;
        std::fputs("start\n", f);
        std::fclose(f);
        Sleep(INFINITE);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "alive") == 0) {
        const std::string mutex = std::string("Global\\probe_") + argv[2];
        const HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, mutex.c_str());
        if (!h) return 1;
        CloseHandle(h);
        return 0;
    }
    std::fputs("usage: probe run FILE NAME | probe alive NAME\n", stderr);
    return 64;
}
