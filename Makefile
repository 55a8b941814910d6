# Thin entry points; the work lives in CMake, npm and scripts/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build build-native build-web run web test bench fuzz fuzz-web fmt lint

setup:
	scripts/bootstrap

# The web interface is built first: the desktop shell embeds web/dist.
build: setup build-web build-native

build-web:
	@if [ -f package-lock.json ]; then npm run build --workspaces --if-present; fi

build-native:
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Opens the studio window with the local backend answering beside it. The build runs inside
# with-backend so that the embedded interface knows this installation's backend key.
run: setup
	scripts/with-backend sh -c '$(MAKE) --no-print-directory build && $(BUILD_DIR)/bin/quorvale'

# The web edition on the development server (127.0.0.1:8080) beside a local backend.
web: setup
	scripts/with-backend npm run -w web dev

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if [ -f package-lock.json ]; then npm test --workspaces --if-present; fi

bench: build
	scripts/bench $(BUILD_DIR)

# Fuzzes the record readers with libFuzzer for FUZZ_SECONDS; inputs that fail belong in
# pluginhost/fuzz/corpus/, which the tests replay; and fuzz-web.
FUZZ_SECONDS ?= 60
fuzz: setup fuzz-web
	mkdir -p $(BUILD_DIR)/fuzz-corpus
	clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Ipluginhost \
	  pluginhost/fuzz/fuzz_records.cpp pluginhost/fuzz/record_properties.cpp \
	  pluginhost/core/json.cpp pluginhost/core/records.cpp pluginhost/core/decimal.cpp \
	  pluginhost/core/bundle_path.cpp native/utf8.cpp -o $(BUILD_DIR)/fuzz-records
	$(BUILD_DIR)/fuzz-records -max_total_time=$(FUZZ_SECONDS) $(BUILD_DIR)/fuzz-corpus pluginhost/fuzz/corpus

# Fuzzes the project-file reader and the import readers (web) and the backend's query-string parser with
# fast-check, each for FUZZ_SECONDS; an input that breaks a contract is saved as crash-* in
# web/fuzz/corpus/project-file/, web/fuzz/corpus/imports/ or backend/fuzz/corpus/query-string/, which the
# web unit and backend suites replay.
fuzz-web: setup
	cd web && FUZZ_SECONDS=$(FUZZ_SECONDS) npx vitest run --project fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) node --import tsx scripts/fuzzText.mts backend/fuzz/queryString.ts backend/fuzz/corpus/query-string

fmt:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

lint: build
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror
	git ls-files 'native/*.cpp' 'pluginhost/*.cpp' 'src-shell/*.cpp' | xargs -r clang-tidy -p $(BUILD_DIR) --quiet
	npm run lint --workspaces --if-present
