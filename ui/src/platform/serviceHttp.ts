// How the online services' clients reach the network: the page's httpClient (the host's
// https_request in the desktop program), or a stand-in in tests. An HTTP error status is an
// answer; a request that gets no usable answer rejects.

export interface HttpResponse {
  status: number;
  body: string;
}

export interface ServiceHttp {
  request(method: string, url: string, headers: Record<string, string>): Promise<HttpResponse>;
}
