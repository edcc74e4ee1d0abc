// The views this build of the page has. Registering a view here is all it takes to offer it: the
// frame shows it, the sidebar gets its button, and the doors other views open to it appear.

import { ImportView } from "../import/views/ImportView";
import { PortfolioView } from "../investments/views/PortfolioView";
import { BillsView } from "../planning/views/bills/BillsView";
import { BudgetView } from "../planning/views/budget/BudgetView";
import { ForecastView } from "../planning/views/forecast/ForecastView";
import { LoanView } from "../planning/views/loan/LoanView";
import { ReportsView } from "../planning/views/reports/ReportsView";
import { CategoriesView } from "./CategoriesView";
import { SettingsView } from "./SettingsView";
import { WelcomeView } from "./WelcomeView";
import { registerViews } from "../kit/frameViews";
import { RegisterView } from "../register/RegisterView";

registerViews({
  register: RegisterView,
  investments: PortfolioView,
  reports: ReportsView,
  bills: BillsView,
  budgets: BudgetView,
  forecast: ForecastView,
  loan: LoanView,
  import: ImportView,
  categories: CategoriesView,
  settings: SettingsView,
  welcome: WelcomeView,
});
