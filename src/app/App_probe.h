#pragma once

namespace fulmora {

// The window of the process tests and of the start-up benchmark into a running program, open only
// when the environment variable FULMORA_TEST_PROBE names a file; without it nothing is installed.
//
// It appends to that file:
//   shown <ms>            once, when the main window first paints (steady clock, CLOCK_MONOTONIC)
//   label <name>=<text>   whenever a named label of the main window shows another text
//   modal <name>          whenever another modal dialog opens (its object name; empty: none)
//   tree <path>=<hex>     in answer to "tree <path>": the element's bytes as the tree holds them
//   shot <file>           in answer to "shot <file>": the main window's screen area saved as PNG
// and reads commands, one a line, from standard input:
//   key <Qt key name>     types the key into the modal dialog, else the active window, else the
//                         main window (Escape, Return, Y, F2, ...)
//   tree <path>, shot <file>
// It reads and writes nothing else; the program does not depend on it.
void installTestProbe();

}  // namespace fulmora
