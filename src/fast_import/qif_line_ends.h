// QIF files end their lines with LF, CR LF, or (written on a classic Mac) a lone CR. The parser
// cuts lines at LF and trims a CR before it; a lone CR is first turned into LF in place, so that
// such a file reads line by line on every road, with the text's offsets unchanged. The page's QIF
// reader cuts its lines at the same three ends.
#pragma once

#include <string>

// Turns every CR that no LF follows into LF.
void end_lines_at_lone_cr(std::string& text);
