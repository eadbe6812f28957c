// web/json_board_private.h - the plain twin of the scoreboard's writer, for tests.
#pragma once

// When true, the writer writes every problem cell value by value instead of
// repeating the text of an untouched cell (one nobody submitted on, which reads
// the same in every row). false by default.
extern bool json_board_writes_every_cell;
