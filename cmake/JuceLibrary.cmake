# The JUCE modules, compiled once into one static library shared by the plug-in,
# the tests, the tools and the benchmark.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VAMEL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
# Debian's JUCE decodes images with the system libraries but leaves linking them to us.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)

function(vamel_juce_library name)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
  add_library(${name} STATIC)
  target_link_libraries(${name}
    PRIVATE
      juce::juce_audio_utils
      juce::juce_audio_processors
      juce::juce_gui_extra
    PUBLIC
      juce::juce_recommended_config_flags
      PkgConfig::VAMEL_CODECS
      PNG::PNG
      JPEG::JPEG
      ZLIB::ZLIB)
  target_compile_definitions(${name}
    PUBLIC
      JUCE_WEB_BROWSER=0
      JUCE_USE_CURL=0
      JUCE_DISPLAY_SPLASH_SCREEN=0
      JUCE_REPORT_APP_USAGE=0
      JUCE_MODAL_LOOPS_PERMITTED=1
      JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
      # JACK next to ALSA; JUCE loads libjack when it looks for devices, so nothing links it.
      JUCE_JACK=1
      JUCE_JACK_CLIENT_NAME="Vamel"
      ${ARG_DEFINITIONS}
    INTERFACE
      $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  # Targets that link the library need the modules' headers too.
  target_include_directories(${name}
    INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
endfunction()

vamel_juce_library(vamel_juce)

# The same modules with VST3 and LV2 hosting, for the test that loads the built bundles.
function(vamel_juce_host_library)
  if(NOT TARGET vamel_juce_host)
    vamel_juce_library(vamel_juce_host DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
  endif()
endfunction()
