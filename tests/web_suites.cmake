# The browser build's suites. Under node: the engine, platform, util and
# scene-rule suites that need no SDL, on the web backends, reading the source
# and build trees through NODERAWFS (label "node"). In Chromium: the browser
# suite against the built site (label "browser", see browser/).
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The 3.1.6 loader fails under node's own fetch ("Failed to parse URL").
set(BRINDLE_NODE node --no-experimental-fetch)

# brindle_node_test(NAME name SOURCES ... [LIBS ...] [INCLUDES ...] [FILTER gtest-filter]
#                   [ASSETS dir]): FILTER leaves out cases the browser build cannot run;
#                   ASSETS replaces the build's assets folder.
function(brindle_node_test)
  cmake_parse_arguments(T "" "NAME;FILTER;ASSETS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT T_ASSETS)
    set(T_ASSETS ${BRINDLE_ASSETS_BUILD_DIR})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  target_compile_definitions(${T_NAME} PRIVATE
    BRINDLE_TESTDATA_DIR="${BRINDLE_TESTDATA_DIR}"
    BRINDLE_ASSETS_DIR="${T_ASSETS}"
    BRINDLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRINDLE_BINARY_DIR="${PROJECT_BINARY_DIR}"
    BRINDLE_VERSION="${PROJECT_VERSION}"
    BRINDLE_STORE_WEB_URL="${BRINDLE_STORE_WEB_URL}"
    BRINDLE_SHORT_LINK_URL="${BRINDLE_SHORT_LINK_URL}"
    BRINDLE_STORE_ID="${BRINDLE_STORE_ID}")
  target_link_options(${T_NAME} PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1")
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${BRINDLE_NODE}")
  add_dependencies(${T_NAME} brindle_assets)
  if(NOT T_FILTER)
    set(T_FILTER "*")
  endif()
  gtest_discover_tests(${T_NAME} TEST_FILTER "${T_FILTER}" PROPERTIES LABELS node DISCOVERY_TIMEOUT 120)
endfunction()

set(t ${CMAKE_CURRENT_SOURCE_DIR})
brindle_node_test(NAME engine_node_tests
  SOURCES ${t}/engine/engine_fixture.cpp ${t}/engine/action_tests.cpp ${t}/engine/node_tests.cpp
          ${t}/engine/input_tests.cpp ${t}/engine/director_tests.cpp ${t}/engine/sprite_label_tests.cpp
          ${t}/engine/services_tests.cpp ${t}/engine/frame_allocation_tests.cpp ${t}/engine/frame_pacing_tests.cpp
          ${t}/engine/gamepad_keys_test.cpp ${t}/web/page_pacer_test.cpp
          ${t}/net/json_reader_test.cpp ${t}/backend/image_codec_test.cpp ${t}/backend/line_break_test.cpp
          ${t}/backend/shipped_pictures_test.cpp
  LIBS engine INCLUDES ${PROJECT_SOURCE_DIR}/engine/backend ${t}/backend
  # The browser build has no threads.
  FILTER "-*OtherThreads*:DrawOnChange.PostingATaskWakesTheLoop")
# The decoders against the outside corpora (PngSuite, JSONTestSuite), when
# BRINDLE_TESTDATA_DIR names them; skipped otherwise, as on desktop.
brindle_node_test(NAME corpus_node_tests
  SOURCES ${t}/corpus/json_suite_test.cpp ${t}/corpus/png_suite_test.cpp
  LIBS engine INCLUDES ${PROJECT_SOURCE_DIR}/engine/backend ${t}/backend)
brindle_node_test(NAME web_backend_node_tests
  SOURCES ${t}/web/local_storage_test.cpp ${t}/web/run_history_storage_test.cpp ${t}/web/subset_font_test.cpp
  LIBS engine_backend brindle_web_headers)
# The desktop's text cases use scripts beyond the shipped strings: they run
# on the whole font, the shipped subset has a test of its own.
set(whole_font_assets ${CMAKE_CURRENT_BINARY_DIR}/whole-font-assets)
file(MAKE_DIRECTORY ${whole_font_assets}/fonts)
file(CREATE_LINK ${BRINDLE_FONT_SOURCE} ${whole_font_assets}/fonts/msyh.ttf SYMBOLIC)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets/en.lproj ${whole_font_assets}/en.lproj SYMBOLIC)
brindle_node_test(NAME web_text_node_tests
  SOURCES ${t}/backend/ttf_rasterizer_test.cpp
  LIBS engine_backend ASSETS ${whole_font_assets})
brindle_node_test(NAME platform_node_tests
  SOURCES ${t}/platform/text_encoding_test.cpp ${t}/platform/java_side_test.cpp ${t}/platform/memory_store.cpp
  LIBS platform engine)
brindle_node_test(NAME util_node_tests
  SOURCES ${t}/util/strings_parser_test.cpp ${t}/util/format_check_test.cpp ${t}/util/random_test.cpp
          ${t}/util/calendar_test.cpp ${t}/util/text_helpers_test.cpp ${t}/util/localized_string_test.cpp
          ${t}/util/shipped_strings_test.cpp ${t}/reminders/weekly_plan_test.cpp
          ${t}/toolkit/metrics_test.cpp ${t}/toolkit/sprite_factory_test.cpp ${t}/toolkit/stock_anime_test.cpp
          ${t}/toolkit/palette_test.cpp ${t}/assets/asset_names_test.cpp
  LIBS util INCLUDES ${t}/util ${t}/toolkit
  # No threads; and the local time zone is the page's, not $TZ's.
  FILTER "-*TwoThreads*:LocalClock.*")
# Each game mode's rules suite, tests/<id>/<id>_rules_test.cpp, by its
# registration file scenes/modes/<id>.cpp.
set(mode_rules_tests)
file(GLOB mode_registrations CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scenes/modes/*.cpp)
foreach(registration ${mode_registrations})
  get_filename_component(mode_id ${registration} NAME_WE)
  if(EXISTS ${t}/${mode_id}/${mode_id}_rules_test.cpp)
    list(APPEND mode_rules_tests ${t}/${mode_id}/${mode_id}_rules_test.cpp)
  endif()
endforeach()
brindle_node_test(NAME scenes_node_tests
  # The seed catalog also shows the browser build draws what the desktop does.
  SOURCES ${mode_rules_tests}
          ${t}/rules/seed_catalog_test.cpp ${t}/promo/promo_rules_test.cpp ${t}/web/page_options_test.cpp
          ${t}/progress/progress_rules_test.cpp
  LIBS scenes brindle_page_options)

# The browser suite: one ctest entry per group of cases, each with its own
# loopback server, Chromium and profile. The menu picture is compared with
# the desktop demo's when BRINDLE_DESKTOP_PROGRAM names a desktop build.
set(BRINDLE_DESKTOP_PROGRAM "" CACHE FILEPATH "The desktop program (build/app/brindlecap), for the browser suite's menu picture")
find_program(BRINDLE_CHROMIUM chromium)
if(BRINDLE_CHROMIUM)
  set(browser_groups
    test_site.MenuTest test_site.LoadTest test_site.NoStorageTest test_site.NoFeedTest test_site.AudioTest
    test_site.OfflineTest test_site.LanguageTest test_site.OrderTest test_site.GamepadTest test_site.PositionTest
    test_site.FeedTest test_site.ReminderTest test_site.SliderTest test_site.BadgeTest test_site.DesktopPictureTest
    test_frames.SleepTest test_frames.ContextLossTest test_frames.PartialFrameTest test_frames.ReadBackTest
    test_page.NewBuildTest test_page.FirstFrameTimingTest test_page.PageLanguageTest test_page.ZoomTest
    test_page.LoadingProgressTest test_page.MissingScriptTest
    test_history.HistoryTest test_history.RefusedHistoryTest test_history.TwoPagesTest)
  foreach(entry ${browser_groups})
    string(REGEX REPLACE "^.*\\." "" group ${entry})
    add_test(NAME browser.${group} COMMAND /usr/bin/python3 -m unittest -v ${entry}
      WORKING_DIRECTORY ${t}/browser)
    set_tests_properties(browser.${group} PROPERTIES LABELS browser TIMEOUT 400 PROCESSORS 2
      SKIP_REGULAR_EXPRESSION "skipped="
      ENVIRONMENT "BRINDLE_SITE=${BRINDLE_SITE_DIR};BRINDLE_VERSION=${PROJECT_VERSION};BRINDLE_DESKTOP_PROGRAM=${BRINDLE_DESKTOP_PROGRAM};BRINDLE_CHROMIUM=${BRINDLE_CHROMIUM}")
  endforeach()
  # The compressing host of tools/serve.py.
  add_test(NAME browser.ServeTest COMMAND /usr/bin/python3 -m unittest -v test_serve WORKING_DIRECTORY ${t}/browser)
  set_tests_properties(browser.ServeTest PROPERTIES LABELS browser TIMEOUT 300 PROCESSORS 2
    ENVIRONMENT "BRINDLE_SITE=${BRINDLE_SITE_DIR};BRINDLE_CHROMIUM=${BRINDLE_CHROMIUM}")
endif()
# The main cases in each engine phones run, one entry per engine: Firefox
# ESR (WebDriver BiDi) and WebKitGTK (WebKitWebDriver) under an Xvfb of
# their own. An engine that cannot run here is reported skipped, with why;
# a case an engine's driver cannot check is skipped alone, with why.
foreach(engine chromium firefox webkit)
  add_test(NAME browser.engine.${engine} COMMAND /usr/bin/python3 -m unittest -v test_engines
    WORKING_DIRECTORY ${t}/browser)
  set_tests_properties(browser.engine.${engine} PROPERTIES LABELS browser TIMEOUT 400 PROCESSORS 2
    SKIP_REGULAR_EXPRESSION "skipped '[a-z]+ unavailable: "
    ENVIRONMENT "BRINDLE_SITE=${BRINDLE_SITE_DIR};BRINDLE_ENGINE=${engine};BRINDLE_CHROMIUM=${BRINDLE_CHROMIUM}")
endforeach()

