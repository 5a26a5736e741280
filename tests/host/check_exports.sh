#!/usr/bin/env bash
# The library exports exactly the host's functions and the last-error reader.
set -euo pipefail
expected=$'DBSyncXE\nEx_F_PontoControleRastreabilidade1\nLibExit\nSetEmpresa\nUltimoErro'
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
if [ "$actual" != "$expected" ]; then
  echo "unexpected exports:"; echo "$actual"; exit 1
fi
echo "1 passed, 0 failed"
