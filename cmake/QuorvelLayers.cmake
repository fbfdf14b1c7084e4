# The layers of src/, bottom first: each folder is one static library,
# quorvel_<folder>, linked only to the layers named after it. The main build
# and the fuzz build both make them from this one list.
#
#   core      number model (on GNU MPFR), number reader, pictures, UTF-8,
#             code page: no I/O
#   figures   each calculator's figures alone, row by row: no console, no I/O
#   console   screen model, print statements, keys, line entry, the ports
#   reports   each calculator's headings, rows and totals written through the
#             console, to the screen or the printer
#   forms     Session, shared prompts, form figures, page runner, title box
#   calc      the calculator screens: forms, pages of rows, pauses
#   pages     instruction and essay pages
#   app       main menu and title screen: the only layer that knows every feature
#   documents the HTML report and its SVG chart, from a table's rows and
#             figures: no console, no options, no I/O
#   cli       the command line: subcommands, options, text, CSV, JSON, HTML
#   platform  ncursesw terminal, signals, the lp spooler, the standard
#             streams of the command line, the run and its ends
set(QUORVEL_LAYERS
    "core"
    "figures:core"
    "console:core"
    "reports:console,figures"
    "forms:console"
    "calc:forms,reports"
    "pages:forms"
    "app:calc,pages"
    "documents:core"
    "cli:reports,documents"
    "platform:console,cli")

# Makes every layer but those in EXCLUDE (the platform needs ncurses, which
# the fuzz build leaves out).
function(quorvel_add_layers)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "EXCLUDE")
  foreach(entry ${QUORVEL_LAYERS})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 layer)
    if(layer IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    set(below "")
    list(LENGTH parts count)
    if(count GREATER 1)
      list(GET parts 1 below)
      string(REPLACE "," ";" below "${below}")
      list(TRANSFORM below PREPEND quorvel_)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${QUORVEL_SOURCE_ROOT}/src/${layer}/*.cpp)
    add_library(quorvel_${layer} STATIC ${sources})
    target_include_directories(quorvel_${layer} PUBLIC ${QUORVEL_SOURCE_ROOT}/src)
    target_link_libraries(quorvel_${layer} PUBLIC ${below})
  endforeach()

  # Extended is computed by GNU MPFR (on GMP) wherever the number model goes.
  # Linked as the system's shared libraries, not their static archives: both
  # are LGPL, and a program that carries them inside itself would have to be
  # shipped so that users can relink it. The cost is about 0.3 ms at start.
  # (gmp.h lies in the architecture's own include folder, mpfr.h beside the
  # others.)
  find_path(MPFR_INCLUDE_DIR mpfr.h REQUIRED)
  find_path(GMP_INCLUDE_DIR gmp.h REQUIRED)
  find_library(MPFR_LIBRARY NAMES mpfr REQUIRED)
  find_library(GMP_LIBRARY NAMES gmp REQUIRED)
  target_include_directories(quorvel_core PRIVATE ${MPFR_INCLUDE_DIR} ${GMP_INCLUDE_DIR})
  target_link_libraries(quorvel_core PUBLIC ${MPFR_LIBRARY} ${GMP_LIBRARY})

  # The command line runs many cases side by side.
  if(TARGET quorvel_cli)
    find_package(Threads REQUIRED)
    target_link_libraries(quorvel_cli PUBLIC Threads::Threads)
  endif()
endfunction()
