# Two entry points: `make run` builds and starts the program, `make test` builds and runs every test.
# Both install the Debian packages they need first.
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test test-asan test-qt5 bench package check-package bundle check-bundle bundle-startup ci-older clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake --preset debug

build: configure
	cmake --build --preset debug -j $(JOBS)

run: build
	./scripts/run.sh build/debug

test: build
	ctest --preset debug -j $(JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every test again with Qt 5.15 and GCC 10, inside a Debian 11 system made under build/roots/.
test-qt5:
	JOBS=$(JOBS) ./scripts/test-qt5.sh

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	for b in build/release/bench/bench_*; do "$$b"; done

# The .deb, build/package/qvprt_VERSION_ARCH.deb; check-package installs, tries and removes it.
package: deps
	cmake --preset package
	cmake --build --preset package -j $(JOBS)

check-package: deps
	./scripts/check-package.sh

# The self-contained package for glibc 2.31 and newer, built in Debian 11
# (build/bundle/org.qvprt.qvprt_VERSION_ARCH.deb); ARCH=arm64 builds it under qemu.
# check-bundle installs and tries it in clean Debian 11 and 13 systems.
ARCH ?= $(shell dpkg --print-architecture)
bundle:
	JOBS=$(JOBS) ./scripts/bundle.sh $(ARCH)

check-bundle: deps
	./scripts/check-bundle.sh $(ARCH)

# The bundle's start-up beside the native build's (first paint, qvprt-cli --version).
bundle-startup: deps
	./scripts/bundle-startup.sh

# The systems older than this one, each step timed: the Qt 5.15 tests, the bundle and its tries.
ci-older:
	./scripts/ci-older.sh

# --one-file-system: a Debian system under build/roots/ may still have this machine's folders
# mounted inside while a command runs there.
clean:
	rm -rf --one-file-system build
