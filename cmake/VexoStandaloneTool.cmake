# What a Windows tool's folder needs when it is configured alone (cmake -S src/TOOL), as the
# whole project would give it: C++20 without extensions and the project's warning flags.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
include("${CMAKE_CURRENT_LIST_DIR}/VexoWarnings.cmake")
