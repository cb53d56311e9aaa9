# The sources of the tools' library, relative to tools/: the analysis and
# what renders it (check's outputs, the lookup's answer, the language
# server), for the tool, the tests and the fuzzers (which build them again
# with their sanitizers); and the commands over them, for the tool.
set(FYL_TOOL_ANALYSIS_SOURCES
  analysis/binding_diagnostics.cc
  analysis/bound_names.cc
  analysis/check.cc
  analysis/check_kinds.cc
  analysis/defined_places.cc
  analysis/definition_diagnostics.cc
  analysis/diagnostics.cc
  analysis/json_text.cc
  analysis/load_failure.cc
  analysis/loaded_table.cc
  analysis/name_index.cc
  analysis/opened_path.cc
  analysis/private_dir.cc
  analysis/read_recorder.cc
  analysis/source_file.cc
  analysis/standard_input.cc
  analysis/text_escape.cc
  check/check_output.cc
  check/sarif_output.cc
  lookup/lookup_answer.cc
  lsp/diagnostics_adapter.cc
  lsp/document_model.cc
  lsp/format_adapter.cc
  lsp/json_rpc.cc
  lsp/server.cc
  lsp/staged_file.cc
  lsp/text_positions.cc
  lsp/uri.cc)
set(FYL_TOOL_COMMAND_SOURCES
  command_line.cc
  check/check_command.cc
  fmt/fmt_command.cc
  lookup/definition_writer.cc
  lookup/dump_command.cc
  lookup/lookup_command.cc
  lsp/lsp_command.cc)
