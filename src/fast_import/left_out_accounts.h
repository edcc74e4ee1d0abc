// The accounts that the staged road leaves out whole. It reads no investment records, so an
// account that has them would come in with the cash side of its trades and none of the shares.
// Such an account is left out together with every row of the file that touches it (its own rows
// and the transfers of other accounts to it), and the summary names it, so that the page can say
// what the normal import has to bring in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fast_import/staged_import.h"

// Takes the accounts with investment records (`investment`, by account index) out of `accounts`
// and `keys` (their display names' keys, base/name_key.h), and the rows that touch them out of `rows`; the
// other rows' accounts are renumbered and the accounts' rows counted again.
std::vector<LeftOutAccount> leave_out_investment_accounts(StagedRows& rows, std::vector<StageAccount>& accounts,
                                                         std::vector<std::string>& keys,
                                                         const std::vector<std::size_t>& investment);
