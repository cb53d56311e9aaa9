#!/usr/bin/env python3
"""Writes the seeds of fuzz/corpus/ that use the run-length token of
fuzz/run_length.h (ESC "{N}" B: the byte B N times), and the language
server's seeds, whose Content-Length headers count the decoded bodies.

    python3 fuzz/seeds.py    # from the top of the repository

A piece of a seed is bytes, or Run(n, byte): Encoded() writes the token,
Decoded() the bytes it stands for."""

import json
import os

CUT = 2047                # characters a line holds, its newline counted
BLOCK = 64 * 1024         # a read block
WINDOW = 2048 + BLOCK     # the first window of a file: carried part and block
SECTION = b"\n%%\n"       # load_fuzz's and check_fuzz's sections


class Run:
    def __init__(self, count, byte):
        self.count, self.byte = count, byte


def Encoded(pieces):
    out = b""
    for piece in pieces:
        if isinstance(piece, Run):
            out += b"\x1b{%d}" % piece.count + piece.byte
        else:
            out += piece
    return out


def Decoded(pieces):
    return b"".join(p.byte * p.count if isinstance(p, Run) else p for p in pieces)


def Line(length, first=b"#", fill=b"x", end=b"\n"):
    """A line of `length` characters before its end: `first`, then `fill`."""
    return [first, Run(length - len(first), fill), end]


# Definition files, for load_fuzz and check_fuzz alike.
FILES = {
    "long_line_block": [b"A FLOAT\n"] + Line(70000, b"B", b"x") + [b"[BINDINGS]\nALL = A\n"],
    "long_line_cut_edges": Line(CUT - 1) + Line(CUT) + Line(CUT + 1) +
    [b"N FLOAT ANALOG TRUE 8 1 ", Run(CUT, b"t"), b"\n[BINDINGS]\n"],
    "long_line_window_edge": Line(WINDOW) + [b"A FLOAT\n[BINDINGS]\nALL = A\n"],
    "long_line_window_last": Line(WINDOW - 1) + [b"A FLOAT\n[BINDINGS]\n"],
    "long_line_crlf_edge": Line(WINDOW - 1, end=b"\r\n") + [b"A FLOAT\r\n[BINDINGS]\r\n"],
    "long_line_second_block": Line(WINDOW + BLOCK) + [b"A FLOAT\n[BINDINGS]\n"],
    "long_line_at_end": [b"A FLOAT\n[BINDINGS]\n"] + Line(200000, b"ALL = A, ", b"B", b""),
    "long_line_bindings_edge": [b"A FLOAT\n[BINDINGS]\n"] +
    Line(WINDOW - len(b"[BINDINGS]\n"), b"ALL = A", b" ") + [b"ALL = A\n"],
    "long_line_zero_bytes": [Run(300000, b"\0"), b"\nA FLOAT\n[BINDINGS]\n"],
    "long_line_included": [b"[INCLUDE a.fyl]\nM FLOAT\n[BINDINGS]\nALL = A, M\n", SECTION,
                           b"A FLOAT\n"] + Line(100000) + [b"[BINDINGS]\n"],
}

# check_fuzz only: its options section (see check_fuzz.cc).
CHECK_ONLY = {
    "long_line_stdin_werror": [b"A FLOAT\n"] + Line(70000) +
    [b"[BINDINGS]\nPLANT = A\n", SECTION, SECTION, SECTION, b"PLANT", SECTION, b"\x03"],
    # Carriage returns before any text: each must not cost a look at all
    # before it.
    "carriage_returns": [Run(500000, b"\r"), b"x\rY\n[BINDINGS]\n"],
    "switched_off": [b"// fyl-check: allow long-line\n"] + Line(5000) +
    [b"A float\n[BINDINGS]\n", SECTION, SECTION, SECTION, b"[ALL]", SECTION, b"\x00\x07\x03"],
}


def Frame(body_pieces):
    return [b"Content-Length: %d\r\n\r\n" % len(Decoded(body_pieces))] + body_pieces


def Message(message, runs=None):
    """A framed JSON-RPC message; each "@N@" in its JSON text is the run
    runs[N]."""
    text = json.dumps(message).encode()
    pieces = []
    for i, part in enumerate(text.split(b"@")):
        pieces.append(runs[int(part)] if i % 2 else part)
    return Frame(pieces)


def Request(id, method, params):
    return Message({"jsonrpc": "2.0", "id": id, "method": method, "params": params})


def Notice(method, params, runs=None):
    return Message({"jsonrpc": "2.0", "method": method, "params": params}, runs)


URI = "file:///work/plant.fyl"
INIT = Request(1, "initialize", {
    "processId": None, "rootUri": None,
    "capabilities": {"textDocument": {"hover": {"contentFormat": ["markdown"]},
                                      "documentSymbol": {
                                          "hierarchicalDocumentSymbolSupport": True}}}})
INITIALIZED = Notice("initialized", {})
END = Request(99, "shutdown", None) + Notice("exit", None)


def At(id, method, line, character, uri=URI):
    return Request(id, method, {"textDocument": {"uri": uri},
                                "position": {"line": line, "character": character}})


def Actions(id, start, end, only=None, uri=URI):
    context = {"diagnostics": []}
    if only is not None:
        context["only"] = only
    return Request(id, "textDocument/codeAction", {
        "textDocument": {"uri": uri},
        "range": {"start": {"line": start[0], "character": start[1]},
                  "end": {"line": end[0], "character": end[1]}},
        "context": context})


def Open(text, uri=URI, runs=None):
    return Notice("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "fyl", "version": 1, "text": text}}, runs)


PLANT = ("# plant\n[INCLUDE a.fyl]\n"
         "Boiler.Temp  FLOAT  ANALOG  TRUE  8  1.5  degC  Water  TT-101\n"
         "Pump.Flow    float  ANALOG  TRUE  8  1    m3h   Feed   FT-201\n"
         "[BINDINGS]\nPLANT = Line1.Boiler.Temp, Pump[2].Flow, \"Spare\", A.Temp\n"
         "ALL = A.Flow, Li\n")

LSP = {
    "session": INIT + INITIALIZED + Open(PLANT) +
    At(2, "textDocument/hover", 2, 2) + At(3, "textDocument/hover", 5, 12) +
    At(4, "textDocument/definition", 5, 30) + At(5, "textDocument/completion", 6, 16) +
    Request(6, "textDocument/documentSymbol", {"textDocument": {"uri": URI}}) +
    Request(7, "textDocument/formatting", {"textDocument": {"uri": URI},
                                           "options": {"tabSize": 4, "insertSpaces": True}}) +
    Notice("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                      "contentChanges": [{"text": PLANT + "B FLOAT\n"}]}) +
    Notice("textDocument/didChange", {"textDocument": {"uri": URI, "version": 3},
                                      "contentChanges": [{"range": {
                                          "start": {"line": 2, "character": 0},
                                          "end": {"line": 2, "character": 6}},
                                          "text": "X"}]}) +
    Notice("textDocument/didSave", {"textDocument": {"uri": URI}, "text": PLANT}) +
    Notice("workspace/didChangeConfiguration", {"settings": {"fyl": {"filter": "PLANT"}}}) +
    Notice("textDocument/didClose", {"textDocument": {"uri": URI}}) + END,
    "long_line": INIT + INITIALIZED +
    Open("A.Temp FLOAT ANALOG TRUE 8 1 degC Temp TT-1\n#@0@\n[BINDINGS]\nALL = A.Temp\n",
         runs=[Run(70000, b"x")]) +
    Request(2, "textDocument/documentSymbol", {"textDocument": {"uri": URI}}) +
    At(3, "textDocument/hover", 1, 3000) + At(4, "textDocument/hover", 3, 7) + END,
    "long_line_window_edge": INIT + INITIALIZED +
    Open("#@0@\nA.Temp FLOAT\n[BINDINGS]\nALL = @1@A.Temp\n",
         runs=[Run(WINDOW - 1, b"x"), Run(3000, b" ")]) +
    At(2, "textDocument/completion", 3, 3006) +
    Request(3, "textDocument/formatting", {"textDocument": {"uri": URI}, "options": {}}) +
    END,
    # A document of many lines, one of them longer than a block: each range
    # must not cost a pass over the whole text.
    "many_lines": INIT + INITIALIZED +
    Open("#@0@\n" + "".join("N%d FLOAT\n" % i for i in range(300)) + "[BINDINGS]\n",
         runs=[Run(70000, b"x")]) +
    Request(2, "textDocument/documentSymbol", {"textDocument": {"uri": URI}}) + END,
    # Quick fixes: of a finding in the document, of one in the included
    # file, for a range that holds both, for other kinds only, and at
    # positions past the text.
    "code_actions": INIT + INITIALIZED +
    Open(PLANT + "Tank  BOOL  DIGITAL  false  1  0  -  On  XS-1\n  // x\n") +
    Actions(2, (3, 18), (3, 18)) + Actions(3, (1, 10), (1, 12)) +
    Actions(4, (0, 0), (9, 0)) + Actions(5, (3, 0), (3, 40), ["refactor"]) +
    Actions(6, (2147483647, 0), (2147483647, 2147483647)) +
    Actions(7, (9, 5), (2, 0), [""]) + END,
    "positions": INIT + INITIALIZED + Open("A.Temp FLOAT\n[BINDINGS]\nALL = A.Temp") +
    At(2, "textDocument/hover", 2147483647, 2147483647) +
    At(3, "textDocument/completion", 2147483647, 0) +
    At(4, "textDocument/definition", 2, 2147483647) +
    At(5, "textDocument/hover", 2147483648, 0) +
    Notice("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                      "contentChanges": [{"range": {
                                          "start": {"line": 4294967296, "character": 0},
                                          "end": {"line": 2147483647, "character": 9}},
                                          "text": "\nBAD"}]}) + END,
    "utf8": Request(1, "initialize", {"capabilities": {"general": {
        "positionEncodings": ["utf-8", "utf-16"]}}, "initializationOptions": {
        "filter": "ALL"}}) + INITIALIZED +
    Open("M.T FLOAT ANALOG TRUE 8 1 \u00b0C \u20ac_\U0001d517 TT-1\n\u0000x\n[BINDINGS]\n",
         uri="untitled:Untitled-1") +
    At(2, "textDocument/hover", 0, 40, uri="untitled:Untitled-1") + END,
    "bad_messages": INIT +
    [b"Content-Length: 5\r\n\r\n{bad}", b"Content-Type: text\r\n\r\n",
     b"Content-Length: twelve\r\n\r\n", b"hello\r\nContent-Length: 2\r\n\r\n{}",
     b"{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": \"shutdown\"}\r\n\r\n"] +
    Frame([b"[", Run(300, b"["), Run(300, b"]"), b"]"]) +
    Frame([b"{\"jsonrpc\": \"2.0\", \"id\": {\"a\": 1}, \"method\": \"x\"}"]) +
    Frame([b"{\"jsonrpc\": \"2.0\", \"id\": 6, \"method\": \"textDocument/hover\", "
           b"\"params\": 5}"]) +
    Frame([b"{\"jsonrpc\": \"2.0\", \"method\": \"\xff\"}"]) + END,
    "huge_length": INIT + [b"Content-Length: 999999999999999999\r\n\r\n{\"jsonrpc\""],
    "length_past_the_end": INIT + [b"Content-Length: 67108864\r\n\r\n{\"jsonrpc\""],
    "unframed": [b"{\"jsonrpc\": \"2.0\", \"id\": 1, \"method\": \"initialize\"}\n",
                 Run(10000, b"\n"), b"Content-Length: 0\r\n\r\n"],
}


def Write(directory, name, pieces):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as out:
        out.write(Encoded(pieces))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for name, pieces in FILES.items():
        Write(os.path.join(root, "load"), name, pieces)
        Write(os.path.join(root, "check"), name, pieces)
    for name, pieces in CHECK_ONLY.items():
        Write(os.path.join(root, "check"), name, pieces)
    for name, pieces in LSP.items():
        Write(os.path.join(root, "lsp"), name, pieces)


if __name__ == "__main__":
    main()
