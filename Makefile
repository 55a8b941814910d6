# Thin entry points; the work lives in CMake, npm and scripts/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build build-native build-web run web test bench fmt lint

setup:
	scripts/bootstrap

# The web interface is built first: the desktop shell embeds web/dist.
build: setup build-web build-native

build-web:
	@if [ -f package-lock.json ]; then npm run build --workspaces --if-present; fi

build-native:
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/quorvale-pluginhost || true

# The web edition on the development server (127.0.0.1:8080) beside a local backend.
web: setup
	scripts/with-backend npm run -w web dev

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if [ -f package-lock.json ]; then npm test --workspaces --if-present; fi

bench: build
	scripts/bench $(BUILD_DIR)

fmt:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

lint: build
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror
	git ls-files 'pluginhost/*.cpp' 'src-shell/*.cpp' | xargs -r clang-tidy -p $(BUILD_DIR) --quiet
	npm run lint --workspaces --if-present
