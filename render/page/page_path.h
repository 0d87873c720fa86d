// The page path built from the page folder and name prompts.
#pragma once

// g_WorkingPath := prompt 12 (folder), a backslash when the folder is longer
// than 3 characters, prompt 11 (name) and ".PAG". Cut to fit the buffer.
void BuildPagePath();
