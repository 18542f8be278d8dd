// Relative plan addresses hang below the service's site root, the base address without "/api".
export function siteRoot(serviceBase: string): string {
  return serviceBase.endsWith('/api') ? serviceBase.slice(0, -'/api'.length) : serviceBase;
}

export function pdfAddress(pdfUrl: string, serviceBase: string): string {
  return pdfUrl.startsWith('http') ? pdfUrl : siteRoot(serviceBase) + pdfUrl;
}
