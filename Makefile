# The front door. CMake does the building; CMAKE_ARGS is handed to it.
JOBS ?= $(shell getconf _NPROCESSORS_ONLN)
SOURCES = $(shell find $(wildcard */) -path 'build*' -prune -o \
                       \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print)
MAKEFLAGS += --no-print-directory

.PHONY: all setup demo test bench format check-format clean
.NOTPARALLEL:

all:
	cmake -S . -B build -DRAVELIN_REQUIRE_ALL=ON $(CMAKE_ARGS)
	cmake --build build --parallel $(JOBS)

setup:
	@scripts/install-packages

demo bench: setup all
	@cmake --build build --target $@

test: setup all
	ctest --test-dir build --output-on-failure --no-tests=error

format:
	@clang-format -i $(SOURCES)

check-format:
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
