// The application's display name: the build's application-name setting, else "Bramloft".

export const appName: string = import.meta.env.VITE_APP_NAME || "Bramloft";
