-- A definition-file author's session in Neovim's own LSP client, run
-- headless in the directory that holds plant.fyl and common.fyl:
--
--   FYL_TOOL=/path/to/fyl nvim --headless --clean -u NONE -i NONE \
--     -c 'luafile neovim_session.lua'
--
-- fyl lsp is started for the file type, as docs/editors.md sets it up. The
-- script opens plant.fyl, waits for its diagnostics, asks for a hover, jumps
-- to definitions, lists the symbols, mends a fault in the unsaved buffer,
-- formats it, applies a quick fix and stops the server, writing what the
-- editor shows at each step to session.out. Any failure ends Neovim with
-- exit status 1, every wait has its timeout.

local tool = assert(os.getenv('FYL_TOOL'), 'FYL_TOOL names the fyl program')
local timeout_ms = 20000
local out = {}

local function say(line)
  table.insert(out, line)
end

local function wait_for(what, condition)
  if not vim.wait(timeout_ms, condition, 20) then
    error('no ' .. what .. ' within ' .. timeout_ms .. ' ms')
  end
end

-- The file type and the server, as an author's init.lua has them.
local exit_code
vim.cmd('filetype on')
vim.cmd('autocmd BufRead,BufNewFile *.fyl setfiletype fyl')
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'fyl',
  callback = function(args)
    local client = vim.lsp.start_client({
      name = 'fyl',
      cmd = { tool, 'lsp' },
      root_dir = vim.fn.getcwd(),
      on_exit = function(code)
        exit_code = code
      end,
    })
    vim.lsp.buf_attach_client(args.buf, client)
  end,
})

local function client()
  return vim.lsp.get_active_clients()[1]
end

local function diagnostics_of(buffer)
  local found = vim.diagnostic.get(buffer)
  table.sort(found, function(a, b)
    if a.lnum ~= b.lnum then
      return a.lnum < b.lnum
    end
    return a.col < b.col
  end)
  for _, d in ipairs(found) do
    local severity = vim.diagnostic.severity[d.severity]
    say(string.format('%d:%d-%d:%d %s [%s] %s', d.lnum + 1, d.col + 1, d.end_lnum + 1,
      d.end_col + 1, severity, d.code, d.message))
    local lsp = d.user_data and d.user_data.lsp or {}
    for _, related in ipairs(lsp.relatedInformation or {}) do
      say(string.format('  related %s:%d: %s', vim.fn.fnamemodify(vim.uri_to_fname(
        related.location.uri), ':t'), related.location.range.start.line + 1, related.message))
    end
  end
end

-- Puts the cursor on the first byte of `text` in line `line` (1-based).
local function cursor_on(line, text)
  local column = vim.api.nvim_buf_get_lines(0, line - 1, line, true)[1]:find(text, 1, true)
  assert(column, text .. ' is not on line ' .. line)
  vim.api.nvim_win_set_cursor(0, { line, column - 1 })
end

local function request(method, params)
  local result, err = client().request_sync(method, params, timeout_ms, 0)
  if not result then
    error(method .. ': ' .. tostring(err))
  end
  if result.err then
    error(method .. ': ' .. vim.inspect(result.err))
  end
  return result.result
end

local function hover(line, text)
  cursor_on(line, text)
  say('hover on ' .. text .. ':')
  local result = request('textDocument/hover', vim.lsp.util.make_position_params())
  local lines = vim.lsp.util.convert_input_to_markdown_lines(result.contents)
  for _, l in ipairs(vim.lsp.util.trim_empty_lines(lines)) do
    say('  ' .. l)
  end
end

local function definition(line, text)
  cursor_on(line, text)
  local result = request('textDocument/definition', vim.lsp.util.make_position_params())
  local location = result[1] or result -- a list of locations, or one
  vim.lsp.util.jump_to_location(location, client().offset_encoding)
  local at = vim.api.nvim_win_get_cursor(0)
  say(string.format('definition of %s: %s:%d:%d', text, vim.fn.expand('%:t'), at[1], at[2] + 1))
  vim.cmd('buffer plant.fyl')
end

local function session()
  vim.cmd('edit plant.fyl')
  local plant = vim.api.nvim_get_current_buf()
  say('filetype ' .. vim.bo.filetype)
  wait_for('diagnostics', function()
    return #vim.diagnostic.get(plant) > 0
  end)
  say('diagnostics of plant.fyl:')
  diagnostics_of(plant)

  hover(9, 'Line1.Pump[2].Flow')
  hover(3, 'Water_temperature') -- behind a two-byte character
  definition(9, 'Status.Alarm')
  definition(2, 'common.fyl')
  definition(9, 'Line1.Boiler.Temp')

  say('symbols:')
  local symbols = request('textDocument/documentSymbol',
    { textDocument = vim.lsp.util.make_text_document_params() })
  for _, item in ipairs(vim.lsp.util.symbols_to_items(symbols, plant)) do
    say(string.format('  %d %s', item.lnum, item.text))
  end

  -- The cut number mended in the buffer, which is not saved.
  local tick = vim.b.changedtick
  local row = vim.api.nvim_buf_get_lines(plant, 2, 3, true)[1]
  local from = row:find('1.5', 1, true)
  vim.api.nvim_buf_set_text(plant, 2, from - 1, 2, from + 2, { '1  ' })
  assert(vim.b.changedtick > tick)
  local before = #vim.diagnostic.get(plant)
  wait_for('new diagnostics', function()
    return #vim.diagnostic.get(plant) ~= before
  end)
  say('diagnostics of the unsaved buffer:')
  diagnostics_of(plant)

  if vim.lsp.buf.format then -- 0.8 and later
    vim.lsp.buf.format({ timeout_ms = timeout_ms })
  else
    vim.lsp.buf.formatting_sync(nil, timeout_ms)
  end
  say('formatted:')
  for _, l in ipairs(vim.api.nvim_buf_get_lines(plant, 0, -1, true)) do
    say('  |' .. l)
  end

  -- The quick fix of the included file's finding, offered at the include
  -- line, applied as the editor applies a code action: it edits common.fyl,
  -- which the server then reads from its buffer.
  cursor_on(2, 'common.fyl')
  local params = vim.lsp.util.make_range_params(0, client().offset_encoding)
  params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(plant, 1) }
  local actions = request('textDocument/codeAction', params)
  say('quick fixes at common.fyl:')
  for _, action in ipairs(actions) do
    say(string.format('  %s: %s', action.kind, action.title))
  end
  local fixed = #vim.diagnostic.get(plant)
  vim.lsp.util.apply_workspace_edit(actions[1].edit, client().offset_encoding)
  local common = vim.fn.bufnr('common.fyl')
  say('common.fyl, fixed: |' .. vim.api.nvim_buf_get_lines(common, 1, 2, true)[1])
  -- The buffer went to a server of its own when the jump to a definition
  -- opened it (each buffer of the file type starts one, above); plant.fyl's
  -- server is told of it now, with the fix in it, and reads it from there.
  if not vim.lsp.buf_is_attached(common, client().id) then
    vim.lsp.buf_attach_client(common, client().id)
  end
  wait_for('diagnostics after the fix', function()
    return #vim.diagnostic.get(plant) ~= fixed
  end)
  say('diagnostics after the fix:')
  diagnostics_of(plant)

  vim.lsp.stop_client(client().id)
  wait_for('server exit', function()
    return exit_code ~= nil
  end)
  say('server exited with status ' .. exit_code)
end

local ok, problem = xpcall(session, debug.traceback)
if not ok then
  say('FAILED: ' .. problem)
end
vim.fn.writefile(out, 'session.out')
vim.cmd(ok and 'qall!' or 'cquit! 1')
