// A small QIF file of what the large QIF screen cannot take as it is: dates written day first, a
// brokerage whose deposit and purchase are paid from checking, and an amount no one can read.
// Read month first, five of its six bank dates fail; read day first, the screen leaves the
// brokerage out with the two checking rows that pay into it, and leaves the unreadable row unticked.

const lines = [
  "!Account", "NChecking", "TBank", "^",
  "!Type:Bank",
  "D05/02/2024", "T5000", "PSalary", "^",
  "D13/02/2024", "T-2000", "L[Brokerage]", "^",
  "D14/02/2024", "T-1005", "L[Brokerage]", "^",
  "D15/02/2024", `T${"9".repeat(400)}`, "PTypo Bank", "^",
  "D16/02/2024", "T-300", "L[Savings]", "^",
  "!Account", "NSavings", "TBank", "^",
  "!Type:Bank",
  "D16/02/2024", "T300", "L[Checking]", "^",
  "!Account", "NBrokerage", "TInvst", "^",
  "!Type:Invst",
  "D13/02/2024", "NXIn", "T2000", "L[Checking]", "^",
  "D14/02/2024", "NBuyX", "YACME", "Q20", "I50", "T1005", "O5", "L[Checking]", "$1005", "^",
];

export const brokerageQif = `${lines.join("\n")}\n`;
