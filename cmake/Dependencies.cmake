# Third-party libraries, all from Debian's packages. One interface target
# carries them so every module links the same set.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS regex thread locale filesystem json date_time)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
# Pango's own bidirectional library: the joining type of letters.
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xrender xfixes xrandr xkbcommon)
# XTest only injects input in the tests of the X11 display (tests/CMakeLists.txt).
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)

add_library(lumora_deps INTERFACE)
target_include_directories(lumora_deps SYSTEM INTERFACE /usr/include/stb /usr/include/rapidjson)
# rapidjson's member iterators compare through members that take the other
# side by value as the const iterator, so under C++20 clang calls every
# `member != object.MemberEnd()` ambiguous with the reversed candidate,
# though both name the same operator. The report is about the library's
# operators, reported at our every use of them: off where rapidjson comes in.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(lumora_deps INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-ambiguous-reversed-operator>)
endif()
target_link_libraries(lumora_deps INTERFACE
  Threads::Threads
  Boost::regex Boost::thread Boost::locale Boost::filesystem Boost::json Boost::date_time
  OpenSSL::SSL OpenSSL::Crypto CURL::libcurl ZLIB::ZLIB
  PkgConfig::CRYPTOPP PkgConfig::PUGIXML PkgConfig::MINIZIP
  PkgConfig::CAIRO PkgConfig::PANGOCAIRO PkgConfig::FRIBIDI PkgConfig::STB PkgConfig::X11LIBS
  ${CMAKE_DL_LIBS})
