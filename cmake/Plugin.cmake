# The plug-in: VST3, LV2 and Standalone over the processor library.
juce_add_plugin(Vamel
  PRODUCT_NAME "Vamel"
  COMPANY_NAME "Rudmarsen"
  VERSION 1.1.2
  BUNDLE_ID com.rudmarsen.Vamel
  PLUGIN_MANUFACTURER_CODE Rudm
  PLUGIN_CODE Vaml
  IS_SYNTH TRUE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  VST3_CATEGORIES Instrument Synth
  LV2URI "urn:rudmarsen:vamel"
  FORMATS VST3 LV2 Standalone
  COPY_PLUGIN_AFTER_BUILD FALSE)

# createPluginFilter and the editor factory (plugin/CMakeLists.txt).
target_link_libraries(Vamel PRIVATE vamel_plugin_entry)
target_compile_definitions(Vamel PUBLIC
  JucePlugin_LV2URI="urn:rudmarsen:vamel"
  JUCE_VST3_CAN_REPLACE_VST2=0
  # VST3 carries no controller events: the edit controller maps every controller on every channel to a
  # non-automatable stand-in parameter, which the wrapper turns back into MIDI for processBlock.
  JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1)
target_link_libraries(Vamel PRIVATE vamel_processor)

# The Standalone: JUCE's window and player, and a JACK MIDI input (libjack is looked up at run time) over the
# queue of plugin/CMakeLists.txt.
if(TARGET Vamel_Standalone)
  set(vamel_standalone_sources ${PROJECT_SOURCE_DIR}/plugin/StandaloneApp.cpp
                               ${PROJECT_SOURCE_DIR}/plugin/JackMidiInput.cpp)
  target_sources(Vamel_Standalone PRIVATE ${vamel_standalone_sources})
  set_source_files_properties(${vamel_standalone_sources} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;$<$<BOOL:${VAMEL_WERROR}>:-Werror>")
  target_compile_definitions(Vamel_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
  target_link_libraries(Vamel_Standalone PRIVATE vamel_jack_midi ${CMAKE_DL_LIBS})
endif()
