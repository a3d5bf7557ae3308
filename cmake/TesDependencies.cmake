# Every dependency comes from a Debian package (scripts/deps.sh installs them).
# Each is wrapped in a tes::<name> target so that the rest of the build never spells paths.
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(rttr CONFIG REQUIRED PATHS /usr/share/rttr/cmake)
find_package(glm CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(Vulkan REQUIRED)
find_package(OpenAL REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

add_library(tes_rttr INTERFACE)
target_link_libraries(tes_rttr INTERFACE RTTR::Core)
add_library(tes::rttr ALIAS tes_rttr)

add_library(tes_glm INTERFACE)
target_link_libraries(tes_glm INTERFACE glm::glm)
target_compile_definitions(tes_glm INTERFACE GLM_FORCE_DEPTH_ZERO_TO_ONE GLM_ENABLE_EXPERIMENTAL)
add_library(tes::glm ALIAS tes_glm)

# Header-only: rapidjson, moodycamel's queues.
add_library(tes_rapidjson INTERFACE)
target_compile_definitions(tes_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
add_library(tes::rapidjson ALIAS tes_rapidjson)

add_library(tes_queues INTERFACE)
target_include_directories(tes_queues SYSTEM INTERFACE /usr/include/concurrentqueue /usr/include/readerwriterqueue)
add_library(tes::queues ALIAS tes_queues)

add_library(tes_stb INTERFACE)
target_include_directories(tes_stb SYSTEM INTERFACE /usr/include/stb)
add_library(tes::stb ALIAS tes_stb)

add_library(tes_sdl2 INTERFACE)
target_link_libraries(tes_sdl2 INTERFACE SDL2::SDL2)
add_library(tes::sdl2 ALIAS tes_sdl2)

add_library(tes_vulkan INTERFACE)
target_link_libraries(tes_vulkan INTERFACE Vulkan::Vulkan)
add_library(tes::vulkan ALIAS tes_vulkan)

# Debian's libshaderc.so leaves glslang and SPIRV-Tools undefined, and its "combined" archive is not combined:
# link the static archives as one group instead.
add_library(tes_shaderc INTERFACE)
target_link_libraries(tes_shaderc INTERFACE
  -Wl,--start-group shaderc_combined glslang MachineIndependent OSDependent GenericCodeGen OGLCompiler HLSL SPIRV
  SPIRV-Tools-opt SPIRV-Tools glslang-default-resource-limits -Wl,--end-group Threads::Threads)
add_library(tes::shaderc ALIAS tes_shaderc)

add_library(tes_openal INTERFACE)
target_include_directories(tes_openal SYSTEM INTERFACE ${OPENAL_INCLUDE_DIR})
target_link_libraries(tes_openal INTERFACE ${OPENAL_LIBRARY})
add_library(tes::openal ALIAS tes_openal)

# Dear ImGui 1.86 ships as a static archive with its headers under /usr/include/imgui.
add_library(tes_imgui INTERFACE)
target_include_directories(tes_imgui SYSTEM INTERFACE /usr/include/imgui)
target_link_libraries(tes_imgui INTERFACE /usr/lib/x86_64-linux-gnu/libimgui.a PkgConfig::STB)
add_library(tes::imgui ALIAS tes_imgui)
