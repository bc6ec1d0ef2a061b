# The parts of jaxpack that tests and benchmarks build into their own
# programs (on every system: they are plain C++), so that archives written
# by the real writer and packer can be checked in-process.
set(JAXPACK_WRITER_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/archive_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/block_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/name_field_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/unicode_name_packer.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/volume_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/pending_file.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/file_streams.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/progress.cpp)
set(JAXPACK_LZ_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/filter_programs.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/filter_records.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/filter_selection.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/filter_transforms.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/huffman_builder.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/lz_encoder.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/lz_match_finder.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/lz_parser.cpp)
set(JAXPACK_ENCRYPTION_SOURCES ${CMAKE_SOURCE_DIR}/tools/jaxpack/aes_encrypt.cpp)
# PPM blocks and the LZ/PPM choice; with the LZ sources, and the module's
# unpack library for the shared model.
# The symbol encoder alone also codes the decoder tests' PPM blocks.
set(JAXPACK_PPM_ENCODER_SOURCES ${CMAKE_SOURCE_DIR}/tools/jaxpack/ppm_symbol_encoder.cpp)
set(JAXPACK_PPM_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/ppm_block_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/jaxpack/ppm_mixed_packer.cpp
  ${JAXPACK_PPM_ENCODER_SOURCES})
set(JAXPACK_FILTER_ASSEMBLER_SOURCES ${CMAKE_SOURCE_DIR}/tools/jaxpack/filter_assembler.cpp)
