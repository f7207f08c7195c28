# The console tools' Windows build: the same libraries as the Linux build, from
# the same sources, over the Windows side of their small platform layers.

# A static library of every source under `dir` (its subdirectories too) but
# entry points, tests, benchmarks and the given exclusions.
function(win_library name dir)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${FWSUITE_ROOT}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_bench|_main|/main|/sim_test_support)\\.cpp$")
  foreach(f ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${f}$")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  # Release inlining across these sources shows this compiler paths where an
  # out-parameter is read after a failed call; every such call returns first.
  # It also takes a literal joined to a temporary string for an overlapping
  # copy (a known false alarm of this compiler version).
  target_compile_options(${name} PRIVATE -Wno-maybe-uninitialized -Wno-restrict)
endfunction()

# A program from one entry point of the repository.
function(win_program name main)
  add_executable(${name} ${FWSUITE_ROOT}/${main})
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

win_library(win_sim sim LINKS win_common ws2_32)
win_library(win_vtcr vtcr LINKS win_sim)
win_library(win_regtools regtools LINKS win_vtcr)

win_program(vtsim tools/vtsim_main.cpp win_sim)
target_sources(vtsim PRIVATE ${FWSUITE_ROOT}/tools/vtsim.cpp)
target_compile_definitions(vtsim PRIVATE FWSUITE_VERSION="${FWSUITE_VERSION}")
foreach(program vdt vread vwrite i2c vdtdump)
  win_program(${program} regtools/${program}_main.cpp win_regtools)
endforeach()

win_library(win_hcaimage hcaimage LINKS win_common)
win_library(win_fwburn fwburn LINKS win_vtcr win_hcaimage)
win_program(fwburn fwburn/main.cpp win_fwburn)

win_library(win_swimage swimage LINKS win_common)
win_library(win_imgfile imgfile LINKS win_common win_swimage)
win_library(win_eeburn eeburn LINKS win_vtcr win_swimage win_imgfile)
win_program(eeburn eeburn/main.cpp win_eeburn)

win_library(win_korva korva LINKS win_common ws2_32)
win_library(win_netburn netburn LINKS win_korva win_fwburn win_eeburn win_hcaimage win_swimage win_imgfile)
win_program(netburn netburn/main.cpp win_netburn)
