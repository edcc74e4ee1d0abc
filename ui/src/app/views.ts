// The views this build of the page has. Registering a view here is all it takes to offer it: the
// frame shows it, the sidebar gets its button, and the doors other views open to it appear.

import { ImportView } from "../import/views/ImportView";
import { PortfolioView } from "../investments/views/PortfolioView";
import { BillsView } from "./bills/BillsView";
import { CategoriesView } from "./CategoriesView";
import { ForecastView } from "./forecast/ForecastView";
import { registerViews } from "./frameViews";
import { LoanView } from "./loan/LoanView";
import { RegisterView } from "./register/RegisterView";
import { SettingsView } from "./SettingsView";
import { WelcomeView } from "./WelcomeView";

registerViews({
  register: RegisterView,
  investments: PortfolioView,
  bills: BillsView,
  forecast: ForecastView,
  loan: LoanView,
  import: ImportView,
  categories: CategoriesView,
  settings: SettingsView,
  welcome: WelcomeView,
});
