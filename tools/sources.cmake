# The sources of the tools' library, relative to tools/: the analysis and
# what renders it (check's outputs, the lookup's answer, the language
# server), for the tool, the tests and the fuzzers (which build them again
# with their sanitizers); and the commands over them, for the tool. The
# text escapes (analysis/text_escape.cc, with analysis/unicode_spaces.cc)
# and the opened path (analysis/opened_path.cc) are the formatter's
# library's.
set(FYL_TOOL_ANALYSIS_SOURCES
  analysis/binding_diagnostics.cc
  analysis/bound_name_check.cc
  analysis/bound_names.cc
  analysis/byte_order_sort.cc
  analysis/check.cc
  analysis/check_kinds.cc
  analysis/defined_places.cc
  analysis/definition_diagnostics.cc
  analysis/diagnostics.cc
  analysis/fixes.cc
  analysis/json_text.cc
  analysis/load_failure.cc
  analysis/loaded_table.cc
  analysis/location.cc
  analysis/name_index.cc
  analysis/nested_definitions.cc
  analysis/path_glob.cc
  analysis/project_config.cc
  analysis/project_config_file.cc
  analysis/read_recorder.cc
  analysis/source_file.cc
  analysis/standard_input.cc
  analysis/unused_switches.cc
  check/check_output.cc
  check/sarif_output.cc
  lookup/lookup_answer.cc
  lsp/analysis.cc
  lsp/diagnostics_adapter.cc
  lsp/document.cc
  lsp/document_model.cc
  lsp/format_adapter.cc
  lsp/format_ahead.cc
  lsp/handlers/code_action.cc
  lsp/handlers/completion.cc
  lsp/handlers/cursor.cc
  lsp/handlers/definition.cc
  lsp/handlers/document_symbol.cc
  lsp/handlers/formatting.cc
  lsp/handlers/hover.cc
  lsp/handlers/initialize.cc
  lsp/handlers/publish_diagnostics.cc
  lsp/handlers/text_sync.cc
  lsp/inbox.cc
  lsp/json_rpc.cc
  lsp/json_writer.cc
  lsp/message_parse.cc
  lsp/open_documents.cc
  lsp/params.cc
  lsp/ranges.cc
  lsp/server.cc
  lsp/session.cc
  lsp/text_positions.cc
  lsp/uri.cc)
set(FYL_TOOL_COMMAND_SOURCES
  command_line.cc
  check/check_command.cc
  check/fix_files.cc
  fmt/fmt_command.cc
  lookup/definition_writer.cc
  lookup/dump_command.cc
  lookup/lookup_command.cc
  lsp/lsp_command.cc)
