# The two commands of the README, and the rest.
#   make run [FILE=song.mp3]   install, build, run the program
#   make test                  install, build, run every test
#   make bench                 print the measured figures
#   make deb                   build the Debian package rezo77_VERSION_ARCH.deb, checked by lintian

BUILD ?= build
JOBS ?= $(shell nproc)
FILE ?=

.PHONY: deps build run test test-asan test-tsan fuzz bench deb format clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run.sh $(BUILD)/rezo77 "$(FILE)"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DREZO77_SANITIZE=ON -DREZO77_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE slow

test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DREZO77_TSAN=ON -DREZO77_BENCH=OFF
	cmake --build build-tsan -j $(JOBS) --target rezo77_sound_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L sound

fuzz: deps
	bash scripts/fuzz.sh

bench: build
	bash scripts/bench.sh $(BUILD)

deb: build
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/rezo77_*.deb
	@ls $(BUILD)/rezo77_*.deb

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
